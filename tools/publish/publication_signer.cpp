/*
 * Builds a statement of lengths and SHA-256 hashes from what lies on disk, signs it and stores it
 * beside the version file. Sign takes the list of files from the parsed version file, then adds
 * the side file of patches and each patch it lists, if there is one. SignStatement turns the
 * result into signed text, which is written as the last step on disk.
 */
#include "tools/publish/publication_signer.h"

#include <stdexcept>

#include "base/binary_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "formats/delta_index.h"
#include "formats/record_paths.h"
#include "formats/sha256.h"
#include "formats/utility.h"
#include "formats/version_file.h"
#include "launcher/versions.h"
#include "tools/publish/signing_key.h"

namespace rovane::tools {

formats::SignedStatement PublicationSigner::Sign(const std::string& folder, const SigningKey& key,
                                                 int64_t expires, const std::string& patchFolder) {
    const std::string verPath = formats::detail::JoinRecordPath(folder, launcher::Versions::Filename);
    auto verBytes = base::ReadFile(verPath);
    if (!verBytes) throw std::runtime_error(base::Format("Cannot read {0}", verPath));
    base::BinaryReader reader(*verBytes);
    const formats::VersionFile ver = formats::VersionFile::Read(reader);

    formats::SignedStatement statement;
    statement.version = ver.version;
    statement.expires = expires;
    // Hashes the same buffer that was parsed, so the version, the record list and this hash agree
    // even if the file is replaced meanwhile.
    statement.verSha256 = formats::Sha256::Of(*verBytes);
    for (const formats::VFile& record : ver.files) {
        // The name is data read from the version file, so it is checked before it becomes part of
        // a path that is opened.
        formats::detail::CheckRecordName(record.name, verPath);
        const std::string path = formats::detail::JoinRecordPath(folder, record.name);
        auto length = base::FileLength(path);
        if (!length) throw std::runtime_error(base::Format("Cannot sign {0}: the file is missing", path));
        // Comparing lengths first refuses a file of the wrong size without hashing its content.
        if (*length != record.len) {
            throw std::runtime_error(base::Format(
                "Cannot sign {0}: it holds {1} bytes, the version file says {2}", path, *length, record.len));
        }
        statement.files.push_back({formats::Sha256::OfFile(path), record.len, record.name});
    }
    const std::string deltasPath = formats::detail::JoinRecordPath(folder, formats::DeltaIndex::FILE_NAME);
    // When the side file cannot be read, the statement simply lists no deltas.
    if (auto deltas = base::ReadFile(deltasPath)) {
        const formats::DeltaIndex index = formats::DeltaIndex::Parse(*deltas);
        // The side file is the first entry of the deltas, followed by the patches in the order it
        // lists them.
        statement.deltas.push_back({formats::Sha256::Of(*deltas), static_cast<int64_t>(deltas->size()),
                                    formats::DeltaIndex::FILE_NAME});
        for (const auto& record : index.records) {
            for (const auto& patch : record.patches) {
                // A staged publication may have its side file in one folder and its patches below
                // another. The statement records patch.path, so it reads the same wherever the
                // patches were found.
                const std::string path =
                    formats::detail::JoinRecordPath(patchFolder.empty() ? folder : patchFolder, patch.path);
                auto length = base::FileLength(path);
                if (!length || *length != patch.len)
                    throw std::runtime_error(
                        base::Format("Cannot sign {0}: the patch is missing or has another length", path));
                std::string sha = formats::Sha256::OfFile(path);
                // A patch of the right length can still hold other bytes, so the hash of the file
                // must equal the listed one before it is recorded.
                if (sha != patch.sha256)
                    throw std::runtime_error(
                        base::Format("Cannot sign {0}: the patch has other bytes than {1} lists", path,
                                     formats::DeltaIndex::FILE_NAME));
                statement.deltas.push_back({std::move(sha), patch.len, patch.path});
            }
        }
    }
    // The write comes after all checks and the signing, so an exception from any of them leaves
    // the earlier statement untouched.
    const std::string text = SignStatement(statement, key);
    base::WriteFileAtomic(formats::detail::JoinRecordPath(folder, formats::SignedStatement::FILE_NAME), text);
    // SignStatement sets the key on its own copy, so the returned statement needs it as well;
    // PublicationSigning::Apply prints it.
    statement.key = key.Fingerprint();
    return statement;
}

std::string PublicationSigner::SignStatement(const formats::SignedStatement& statement,
                                             const SigningKey& signer) {
    formats::SignedStatement signedCopy = statement;
    // Must be set before Text() is called, so that the signed text is made with the signer's
    // fingerprint.
    signedCopy.key = signer.Fingerprint();
    std::string text = signedCopy.Text();
    const std::string signature = signer.Sign(text);
    // The signature covers the text up to this point. Its own line is appended afterwards, so
    // whoever verifies must leave that line out.
    text += "signature ";
    text += formats::Utility::ToHash(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(signature.data()), signature.size()));
    text += "\n";
    return text;
}

void PublicationSigner::RemoveStatement(const std::string& folder) {
    base::RemoveAll(formats::detail::JoinRecordPath(folder, formats::SignedStatement::FILE_NAME));
}

}  // namespace rovane::tools
