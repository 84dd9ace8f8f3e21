/*
 * Builds the text that gets signed and reads it back from a signed file. Open cuts off the last
 * line, checks the signature over the exact bytes before it, and only then parses the numbers and
 * the file lists. CheckCovers and CheckNotExpired are separate calls: an opened statement has not
 * yet been compared with a version file or a clock. Hexadecimal texts are lowered on reading, so
 * later comparisons can use plain equality. Refusals on the reading side are TrustError, while
 * Text throws std::invalid_argument for a name it cannot write.
 */
#include "formats/signed_statement.h"

#include <cctype>
#include <charconv>
#include <ctime>
#include <optional>

#include "base/binary_reader.h"
#include "base/format.h"
#include "formats/sha256.h"
#include "formats/text_lines.h"
#include "formats/trusted_key.h"
#include "formats/utility.h"
#include "formats/version_file.h"

namespace rovane::formats {
namespace {

// In bytes, the fixed size of an Ed25519 signature; the signature line spells it with 128 digits.
constexpr size_t SIGNATURE_SIZE = 64;

std::string NotAStatement(std::string_view why) {
    return base::Format("{0} is not a signed statement ({1})", SignedStatement::FILE_NAME, why);
}

// Takes digits in either case and gives nothing for an odd count.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned value = 0;
        auto [end, error] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, value, 16);
        // from_chars stops at the first character that is no digit, so "1g" would pass as 1
        // without the check of `end`.
        if (error != std::errc() || end != hex.data() + 2 * i + 2) return std::nullopt;
        bytes[i] = static_cast<char>(value);
    }
    return bytes;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    // The whole text has to be the number: a leading space or "+", trailing characters and a value
    // too large for `Number` all fail. A minus sign passes for signed types, so callers check the
    // range themselves.
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The value of "name value"; absent when the line is not that item.
std::optional<std::string_view> Item(std::string_view line, std::string_view name) {
    // The space after the name is required, which keeps "version 2" from being read as the item
    // "ver". The value may come back empty, and it is a view into the line.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ' ')
        return std::nullopt;
    return line.substr(name.size() + 1);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

std::string SignedStatement::Text() const {
    std::string text;
    text += HEADER;
    text += "\n";
    text += base::Format("key {0}\nversion {1}\nexpires {2}\nver {3}\n", key, version, expires, verSha256);
    for (const File& file : files) {
        // A line break inside a name would start a new item in the signed text. Spaces are
        // harmless, because the name stands last on its line.
        if (!detail::FitsOnALine(file.name))
            throw std::invalid_argument(
                base::Format("the file name '{0}' cannot be signed (a control character)", file.name));
        text += base::Format("file {0} {1} {2}\n", file.sha256, file.len, file.name);
    }
    for (size_t i = 0; i < deltas.size(); ++i) {
        if (!detail::FitsOnALine(deltas[i].name))
            throw std::invalid_argument(
                base::Format("the patch path '{0}' cannot be signed (a control character)", deltas[i].name));
        // The first entry is the side file of patches and the rest are its patches; Open relies on
        // this order to tell them apart.
        text += base::Format("{0} {1} {2} {3}\n", i == 0 ? "deltas" : "patch", deltas[i].sha256,
                             deltas[i].len, deltas[i].name);
    }
    return text;
}

SignedStatement SignedStatement::Open(std::string_view fileBytes, const TrustedKey& trusted) {
    if (fileBytes.empty() || fileBytes.back() != '\n')
        throw TrustError(NotAStatement("it does not end with a signature line"));
    // The search starts before the final "\n". In "A\nsignature ff\n" (15 bytes) it finds index 1,
    // so the signed text is "A\n", with its line break, and the signature line is the 12 bytes
    // from index 2. A file of a single "\n" ends up with an empty signature line and is refused
    // below.
    const size_t lastLine = fileBytes.rfind('\n', fileBytes.size() - 2);
    const size_t signatureAt = lastLine == std::string_view::npos ? 0 : lastLine + 1;
    const std::string_view signedText = fileBytes.substr(0, signatureAt);
    const std::string_view signatureLine = fileBytes.substr(signatureAt, fileBytes.size() - 1 - signatureAt);
    auto signatureHex = Item(signatureLine, "signature");
    auto signature = signatureHex ? FromHex(*signatureHex) : std::nullopt;
    if (!signature || signature->size() != SIGNATURE_SIZE)
        throw TrustError(NotAStatement("no signature line at its end"));

    const std::vector<std::string_view> lines = detail::SplitLines(signedText);
    // The header, key, version, expires and ver lines have to be there before they are indexed;
    // file lines are optional here.
    if (lines.size() < 5 || lines[0] != HEADER) throw TrustError(NotAStatement("no statement header"));
    auto key = Item(lines[1], "key");
    if (!key) throw TrustError(NotAStatement("no signing key named"));
    // The named key is not proven yet. It is compared first only so that a statement from another
    // key gets a clearer message than a failed signature.
    if (Lower(*key) != trusted.Fingerprint()) {
        throw TrustError(base::Format("{0} is signed by another key ({1}); the trusted key is {2}", FILE_NAME,
                                      *key, trusted.Fingerprint()));
    }
    // Verification runs over the raw bytes rather than a text rebuilt from parsed values, so a
    // change in spacing or letter case breaks the signature too.
    if (!trusted.Verify(signedText, *signature)) {
        throw TrustError(
            base::Format("the signature in {0} does not match its statement: it was altered or not made by "
                         "the trusted key {1}",
                         FILE_NAME, trusted.Fingerprint()));
    }

    // Signed by the trusted key: what follows fails only for a broken signer.
    auto damaged = [](std::string_view why) {
        return TrustError(base::Format("{0} is damaged ({1})", FILE_NAME, why));
    };
    SignedStatement statement;
    statement.key = Lower(*key);
    auto version = Item(lines[2], "version");
    auto expires = Item(lines[3], "expires");
    auto ver = Item(lines[4], "ver");
    if (!version || !ParseNumber(*version, statement.version)) throw damaged("version");
    if (!expires || !ParseNumber(*expires, statement.expires)) throw damaged("expires");
    if (!ver || !Sha256::IsHexDigest(*ver)) throw damaged("ver");
    statement.verSha256 = Lower(*ver);
    for (size_t i = 5; i < lines.size(); ++i) {
        // The file lines, then the side file of patches and its patches.
        std::vector<File>* list = &statement.files;
        // The lists must come in order: "file" lines, one "deltas" line, then "patch" lines.
        // Whether `deltas` is still empty tells which item may come next, so a "file" after
        // "deltas", a second "deltas" or a "patch" before it is damage.
        auto item = Item(lines[i], "file");
        if (item && !statement.deltas.empty()) throw damaged(base::Format("line {0}", i + 1));
        if (!item && statement.deltas.empty()) item = Item(lines[i], "deltas");
        if (!item && !statement.deltas.empty()) item = Item(lines[i], "patch");
        if (item && Item(lines[i], "file") == std::nullopt) list = &statement.deltas;
        if (!item) throw damaged(base::Format("line {0}", i + 1));
        // Only the first two spaces separate fields: "<hash> 12 my file.dat" gives the length 12
        // and the name "my file.dat".
        const size_t space = item->find(' ');
        const size_t second = space == std::string_view::npos ? space : item->find(' ', space + 1);
        if (second == std::string_view::npos) throw damaged(base::Format("line {0}", i + 1));
        File file;
        file.sha256 = Lower(item->substr(0, space));
        file.name = std::string(item->substr(second + 1));
        if (!Sha256::IsHexDigest(file.sha256) ||
            !ParseNumber(item->substr(space + 1, second - space - 1), file.len) || file.len < 0 ||
            file.name.empty()) {
            throw damaged(base::Format("line {0}", i + 1));
        }
        list->push_back(std::move(file));
    }
    return statement;
}

void SignedStatement::CheckCovers(std::string_view verBytes) const {
    // The hash comes first, so only bytes the signer vouched for reach the parser. Both sides are
    // lowercase.
    if (Sha256::Of(verBytes) != verSha256) {
        throw TrustError(
            base::Format("the version file ver does not match its signed statement (SHA-256 differs)"));
    }
    base::BinaryReader reader(verBytes);
    VersionFile ver;
    try {
        ver = VersionFile::Read(reader);
    } catch (const std::exception& error) {
        // Parser errors are turned into TrustError, so callers have one exception type to handle
        // for a refused publication.
        throw TrustError(base::Format("the signed version file cannot be read: {0}", error.what()));
    }
    if (ver.version != version) {
        throw TrustError(base::Format("the signed statement is for version {0}, the version file says {1}",
                                      version, ver.version));
    }
    if (ver.files.size() != files.size()) {
        throw TrustError(base::Format("the signed statement lists {0} files, the version file {1}",
                                      files.size(), ver.files.size()));
    }
    // Records are paired by position, so the same files in another order are refused. The SHA-256
    // of single files and the patch entries are not compared here.
    for (size_t i = 0; i < files.size(); ++i) {
        if (ver.files[i].name != files[i].name || ver.files[i].len != files[i].len) {
            throw TrustError(
                base::Format("the signed statement and the version file differ at record {0} ({1})", i,
                             ver.files[i].name));
        }
    }
}

void SignedStatement::CheckNotExpired(int64_t now) const {
    // The second named by `expires` itself still counts as valid.
    if (now > expires) {
        throw TrustError(
            base::Format("the signed statement of version {0} expired on {1}", version, TimeText(expires)));
    }
}

const SignedStatement::File* SignedStatement::Find(std::string_view name) const {
    // The match is exact in case and separators, and the first of equal names wins. The pointer
    // leads into `files`, so it lasts only while that vector is unchanged.
    for (const File& file : files)
        if (file.name == name) return &file;
    return nullptr;
}

const SignedStatement::File* SignedStatement::FindDelta(std::string_view path) const {
    for (const File& file : deltas)
        if (file.name == path) return &file;
    return nullptr;
}

std::string SignedStatement::TimeText(int64_t secondsSinceEpoch) {
    std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm parts{};
    // gmtime_r fills the caller's own struct, so threads do not share a buffer. A time whose year
    // cannot be represented is shown as its plain number of seconds.
    if (gmtime_r(&time, &parts) == nullptr) return std::to_string(secondsSinceEpoch);
    char text[64];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

}  // namespace rovane::formats
