/*
 * Turns a published folder into a signed statement. Sign parses "ver", checks and hashes the files
 * it lists, signs the collected statement and writes it as the last change to the folder, so a
 * failed check leaves the folder as it was.
 */
#include "launcher/publication_signer.h"

#include <stdexcept>

#include "base/binary_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "launcher/record_paths.h"
#include "launcher/sha256.h"
#include "launcher/signing_key.h"
#include "launcher/version_file.h"
#include "launcher/versions.h"

namespace Rovane::Core {

SignedStatement PublicationSigner::Sign(const std::string& folder, const SigningKey& key, int64_t expires) {
    const std::string verPath = detail::JoinRecordPath(folder, Versions::Filename);
    auto verBytes = base::ReadFile(verPath);
    if (!verBytes) throw std::runtime_error(base::Format("Cannot read {0}", verPath));
    base::BinaryReader reader(*verBytes);
    const VersionFile ver = VersionFile::Read(reader);

    SignedStatement statement;
    statement.version = ver.version;
    statement.expires = expires;
    // Hashes the same bytes that were parsed above, so the hash and the file list describe one
    // state of "ver".
    statement.verSha256 = Sha256::Of(*verBytes);
    for (const VFile& record : ver.files) {
        // The name comes from the file's contents, so it is checked before it becomes part of a
        // path.
        detail::CheckRecordName(record.name, verPath);
        const std::string path = detail::JoinRecordPath(folder, record.name);
        auto length = base::FileLength(path);
        if (!length) throw std::runtime_error(base::Format("Cannot sign {0}: the file is missing", path));
        // Compared before hashing: a record of 100 bytes with a file of 90 stops the signing here.
        if (*length != record.len) {
            throw std::runtime_error(base::Format(
                "Cannot sign {0}: it holds {1} bytes, the version file says {2}", path, *length, record.len));
        }
        statement.files.push_back({Sha256::OfFile(path), record.len, record.name});
    }
    const std::string text = statement.Sign(key);
    base::WriteFileAtomic(detail::JoinRecordPath(folder, SignedStatement::FILE_NAME), text);
    statement.key = key.Fingerprint();
    return statement;
}

void PublicationSigner::RemoveStatement(const std::string& folder) {
    base::RemoveAll(detail::JoinRecordPath(folder, SignedStatement::FILE_NAME));
}

}  // namespace Rovane::Core
