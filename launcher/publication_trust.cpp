/*
 * Opens signed statements with one key, ties them to the bytes of a version file and compares
 * their version with a number kept on disk. Checking leaves that number as it is; Installed raises
 * it, so it belongs after a finished installation, not after a check. CheckServer and CheckShipped
 * refuse by throwing, while ReadStatement returns nothing for a statement that does not open.
 */
#include "launcher/publication_trust.h"

#include <charconv>
#include <chrono>

#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"
#include "formats/sha256.h"
#include "launcher/vdisk.h"

namespace rovane::launcher {

PublicationTrust::PublicationTrust(formats::TrustedKey key, std::string highestPath, Clock now)
    : _key(std::move(key)), _highestPath(std::move(highestPath)), _now(std::move(now)) {}

int64_t PublicationTrust::Now() const {
    if (_now) return _now();
    // Expiry is compared with seconds since the epoch, which a steady clock could not supply.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

formats::SignedStatement PublicationTrust::CheckServer(std::string_view ver,
                                                       const std::optional<std::string>& statement,
                                                       std::string_view deviceVer) const {
    if (!statement) {
        throw formats::TrustError(
            base::Format("the server publishes no signed statement ({0}) with its version file",
                         formats::SignedStatement::FILE_NAME));
    }
    formats::SignedStatement opened = formats::SignedStatement::Open(*statement, _key);
    opened.CheckCovers(ver);
    opened.CheckNotExpired(Now());
    const int32_t highest = HighestInstalled();
    // With 7 recorded, version 6 is refused unless ver equals deviceVer byte for byte, and 7
    // itself passes. With nothing recorded, the -1 lets version 0 and up through.
    if (opened.version < highest && ver != deviceVer) {
        throw formats::TrustError(
            base::Format("the server offers version {0}, older than version {1} that this device has "
                         "installed (a rollback)",
                         opened.version, highest));
    }
    return opened;
}

formats::SignedStatement PublicationTrust::CheckShipped(std::string_view ver,
                                                        const std::optional<std::string>& statement) const {
    if (!statement) {
        throw formats::TrustError(
            base::Format("the files shipped with the app carry no signed statement ({0})",
                         formats::SignedStatement::FILE_NAME));
    }
    formats::SignedStatement opened = formats::SignedStatement::Open(*statement, _key);
    opened.CheckCovers(ver);
    return opened;
}

int32_t PublicationTrust::HighestInstalled() const {
    auto text = base::ReadFile(_highestPath);
    if (!text) return -1;
    std::string_view digits = base::Trim(*text);
    int32_t version = -1;
    // The whole trimmed text must be one number: 12 is accepted, 12x stops at the x and counts as
    // none, and an empty file or a value beyond int32_t sets the error.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    // Only this app writes the record (written whole, then renamed): one
    // that cannot be read counts as none.
    if (error != std::errc() || end != digits.data() + digits.size()) return -1;
    return version;
}

void PublicationTrust::Installed(int32_t version) {
    // Keeps the record from going down: with 7 stored, installing 7 or 5 writes nothing.
    if (version <= HighestInstalled()) return;
    base::CreateDirectories(base::FolderPart(_highestPath));
    base::WriteFileAtomic(_highestPath, std::to_string(version) + "\n");
}

bool PublicationTrust::Holds(const formats::SignedStatement& wanted, const formats::VFile& record,
                             const VDisk& disk, const formats::SignedStatement* dataStatement,
                             const std::string& loosePath) const {
    const formats::SignedStatement::File* entry = wanted.Find(record.name);
    if (entry == nullptr || entry->len != record.len) return false;
    // A missing file has no length and so compares unequal, which leads on to the packed record. A
    // loose file of the right length decides alone, even when its digest differs.
    if (base::FileLength(loosePath) == record.len) {
        return base::EqualsIgnoreCase(formats::Sha256::OfFile(loosePath), entry->sha256);
    }
    auto packed = disk.GetFile(record.name);
    if (!packed || packed->len != record.len || packed->offset < 0 || disk.name.empty() ||
        !base::EqualsIgnoreCase(packed->hash, record.hash)) {
        return false;
    }
    if (dataStatement != nullptr) {
        const formats::SignedStatement::File* vouched = dataStatement->Find(record.name);
        // A digest that differs here, if only in letter case, is no refusal; it just means the
        // bytes are read below.
        if (vouched != nullptr && vouched->len == record.len && vouched->sha256 == entry->sha256) return true;
    }
    try {
        return base::EqualsIgnoreCase(formats::Sha256::OfFileRange(disk.name, packed->offset, packed->len),
                                      entry->sha256);
    } catch (const std::exception&) {
        // A data file that cannot be read counts as not holding the record.
        return false;
    }
}

std::optional<formats::SignedStatement> PublicationTrust::ReadStatement(const std::string& path) const {
    auto text = base::ReadFile(path);
    if (!text) return std::nullopt;
    try {
        // Only the opening is checked here, not which version file the statement covers or whether
        // it has expired.
        return formats::SignedStatement::Open(*text, _key);
    } catch (const formats::TrustError&) {
        return std::nullopt;
    }
}

}  // namespace rovane::launcher
