/*
 * Checks the packed data file on a device and repairs it from the server. Check() compares the
 * records packed in "res" with the device's "ver" and, given a trusted key, with the digests of
 * the signed statement. Repair() takes that Result, makes sure the server still publishes the
 * device's version, gets the damaged records or the whole file through Fetch(), rebuilds the data
 * file and runs Check() again. Both open the file through OpenDisk(), which falls back to a
 * salvage when loading is refused. Transfers block the calling thread.
 */
#include "launcher/data_file_check.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include "base/concat.h"
#include "base/files.h"
#include "base/format.h"
#include "engine/net/download_handler_file.h"
#include "engine/net/web_request.h"
#include "engine/net/web_requests.h"
#include "formats/signed_statement.h"
#include "formats/trusted_key.h"
#include "formats/utility.h"
#include "formats/version_file.h"
#include "launcher/cache_safe_url.h"
#include "launcher/download.h"
#include "launcher/publication_trust.h"
#include "launcher/updater.h"
#include "launcher/vdisk.h"

namespace rovane::launcher {
namespace {

constexpr const char* DATA_FILE = "res";
constexpr const char* VERSION_FILE = "ver";
// Beside the device's "ver" while the server's is compared with it.
constexpr const char* SERVER_VERSIONS = "ver.verify";
// Attempts per file before the repair gives up.
constexpr int FETCH_ATTEMPTS = 3;

// The data file as far as it can be read: loaded, or salvaged with the
// records outside it named; absent when not even the index reads.
std::optional<VDisk> OpenDisk(const std::string& path, const std::vector<formats::VFile>& listed,
                              std::vector<DataFileCheck::Damaged>& damaged) {
    VDisk disk;
    try {
        disk.Load(path);
        return disk;
    } catch (const std::exception& refused) {
        // The refusal is reported under the data file's own name, and Check() later tells it apart
        // from damaged records by that name.
        damaged.push_back({DATA_FILE, refused.what()});
    }
    // A record the version file lists with the same hash has its length.
    auto knownLength = [&](const formats::VFile& record) -> std::optional<int64_t> {
        // The name alone is not enough: the same name in another version may have another length,
        // so the hash must agree before the length is used.
        for (const formats::VFile& file : listed)
            if (file.name == record.name && formats::Utility::VerifyCrc32Hash(file.hash, record.hash))
                return file.len;
        return std::nullopt;
    };
    try {
        for (const formats::VFile& outside : disk.Salvage(path, knownLength))
            damaged.push_back({outside.name, "it lies outside the data file"});
        return disk;
    } catch (const std::exception&) {
        // The caller still finds the reason that Load() gave in `damaged`.
        return std::nullopt;
    }
}

bool SameRecord(const formats::VFile& a, const formats::VFile& b) {
    return a.name == b.name && a.len == b.len && formats::Utility::VerifyCrc32Hash(a.hash, b.hash);
}

}  // namespace

DataFileCheck::DataFileCheck(Options options) : _options(std::move(options)) {
    // Path() only joins strings, so the slash is added once here. An empty folder stays empty, and
    // names then resolve against the working directory.
    if (!_options.saveFolder.empty() && _options.saveFolder.back() != '/') _options.saveFolder += "/";
}

std::string DataFileCheck::Path(const std::string& name) const {
    return _options.saveFolder + name;
}

// With base "files", platform folder "win" and name "ver" the result is "files/win/ver"; without a
// platform folder it is "files/ver".
std::string DataFileCheck::Url(const std::string& name) const {
    std::string base = _options.baseUrl;
    if (!base.empty() && base.back() != '/') base += "/";
    return _options.platformFolder.empty() ? base + name
                                           : base::Concat(base, _options.platformFolder, "/", name);
}

DataFileCheck::Result DataFileCheck::Check() const {
    const std::string dataPath = Path(DATA_FILE);
    auto length = base::FileLength(dataPath);
    // A missing data file is an exception, not damage, so a Result always describes a file that
    // was there to judge.
    if (!length) throw std::runtime_error(base::Format("There is no data file at {0}", dataPath));
    Result result;
    result.length = *length;

    std::optional<formats::SignedStatement> statement;
    if (!_options.trustedKeyPem.empty()) {
        const formats::TrustedKey key = formats::TrustedKey::FromPem(_options.trustedKeyPem);
        auto bytes = base::ReadFile(Path(formats::SignedStatement::FILE_NAME));
        // The copy under the second name is used only when the first cannot be read.
        if (!bytes) bytes = base::ReadFile(Path(PublicationTrust::DATA_STATEMENT));
        if (!bytes)
            throw std::runtime_error(base::Format("There is no signed statement ({0}) beside {1}",
                                                  formats::SignedStatement::FILE_NAME, dataPath));
        statement = formats::SignedStatement::Open(*bytes, key);
        // Digests of another publication would make every changed file look damaged.
        if (auto ver = base::ReadFile(Path(VERSION_FILE))) statement->CheckCovers(*ver);
    }

    // Without a "ver" the list is empty: the records are still checked one by one, but the
    // comparison with a listing is skipped and the salvage gets no known lengths.
    const std::vector<formats::VFile> listed = base::FileExists(Path(VERSION_FILE))
                                                   ? formats::VersionFile::ReadFile(Path(VERSION_FILE)).files
                                                   : std::vector<formats::VFile>();
    std::optional<VDisk> disk = OpenDisk(dataPath, listed, result.damaged);
    if (!disk) {
        result.wholeFile = true;
        if (result.damaged.empty()) result.damaged.push_back({DATA_FILE, "its index cannot be read"});
        return result;
    }
    result.records = disk->files.size();
    // Records outside the file are missing from `files` but still count: 8 readable and 2 outside
    // give 10. The entry for the data file itself is no record and is passed over.
    for (const auto& damage : result.damaged)
        if (damage.name != DATA_FILE) ++result.records;  // left out by the salvage
    // A record without a signed entry yields empty text here; if "ver" lists it, the comparison
    // loop below reports the missing entry.
    auto signedDigest = [&](const formats::VFile& file) {
        const formats::SignedStatement::File* entry = statement ? statement->Find(file.name) : nullptr;
        return entry != nullptr ? entry->sha256 : std::string();
    };
    std::unordered_set<std::string> damagedNames;
    for (auto& damage : disk->CheckRecords(signedDigest)) {
        damagedNames.insert(damage.record.name);
        result.damaged.push_back({damage.record.name, std::move(damage.why)});
    }
    // Adds what OpenDisk() reported, so the loop below does not name the same record twice.
    for (const auto& damage : result.damaged) damagedNames.insert(damage.name);
    // Every file the device's record lists must be packed as it lists it.
    if (!listed.empty()) {
        // Entry 0 describes the data file itself, which Repair() fetches when the whole file is
        // needed; the packed records start at 1.
        for (size_t i = 1; i < listed.size(); ++i) {
            const formats::VFile& record = listed[i];
            if (damagedNames.contains(record.name)) continue;
            // The disk is searched by full path, save folder included, while the version file
            // holds bare names.
            const formats::VFile* packed = disk->FindFile(Path(record.name));
            if (packed == nullptr) {
                result.damaged.push_back({record.name, "the data file does not hold it"});
            } else if (!SameRecord(*packed, record)) {
                result.damaged.push_back(
                    {record.name, base::Format("the data file holds {0} bytes with the hash {1}, "
                                               "the version file lists {2} bytes with {3}",
                                               packed->len, packed->hash, record.len, record.hash)});
            } else if (statement && statement->Find(record.name) == nullptr) {
                // With a trusted key, a record that agrees with "ver" in length and hash is still
                // reported when no signed entry vouches for it.
                result.damaged.push_back({record.name, "the signed statement does not list it"});
            }
        }
    }
    return result;
}

// Blocks until a transfer completes or FETCH_ATTEMPTS of them have ended without the file. Returns
// empty text on success, else the error of the last attempt; earlier errors are dropped.
std::string DataFileCheck::Fetch(const std::string& url, const std::string& name, const std::string& path,
                                 const std::string& hash, int64_t len) const {
    engine::WebRequests requests;
    std::string error;
    for (int attempt = 0; attempt < FETCH_ATTEMPTS; ++attempt) {
        auto download = std::make_shared<Download>();
        download->url = url;
        download->name = name;
        download->savePath = path;
        download->hash = hash;
        download->len = len;
        bool succeeded = false;
        // The callback writes to a local of this attempt, so it must not run once the attempt is
        // over; Dispose() comes before that scope ends.
        download->completed = [&](Download&) { succeeded = true; };
        download->Start();
        while (!download->finished()) {
            // The request set is local to this call, so this loop has to drive the transfer
            // itself; without it `finished()` would have nothing to wait for.
            requests.Wait(std::chrono::milliseconds(50));
            requests.Poll();
            download->Update();
        }
        download->Dispose();
        if (succeeded) return {};
        error = download->error.empty() ? "the transfer ended without the file" : download->error;
    }
    return error;
}

// Problems met on the way are told in `repairProblem`, with `repaired` left false. Exceptions from
// replacing the data file or from the closing Check() pass to the caller. `damaged` keeps the
// original list even after a success.
void DataFileCheck::Repair(Result& result) const {
    result.repaired = false;
    if (result.damaged.empty()) {
        result.repaired = true;
        return;
    }
    if (_options.baseUrl.empty()) {
        result.repairProblem = "no server to repair from";
        return;
    }
    const std::string dataPath = Path(DATA_FILE);
    const std::string serverPath = Path(SERVER_VERSIONS);
    formats::VersionFile server;
    try {
        engine::WebRequests requests;
        // Asked for as the launcher asks for it: past any cache, and no longer
        // than a version file can be.
        const std::string url = Url(VERSION_FILE);
        auto request = engine::WebRequest::Get(CacheSafeUrl::Fresh(url));
        if (CacheSafeUrl::IsHttp(url)) request->SetRequestHeader("Cache-Control", CacheSafeUrl::NO_CACHE);
        auto handler = std::make_shared<engine::DownloadHandlerFile>(serverPath);
        handler->maxBytes = Updater::MAX_VERSIONS_BYTES;
        request->SetDownloadHandler(std::move(handler));
        request->SendWebRequest(requests);
        while (!request->isDone()) {
            requests.Wait(std::chrono::milliseconds(50));
            requests.Poll();
        }
        const std::string error = request->error();
        request->Dispose();
        if (!error.empty()) {
            base::RemoveAll(serverPath);
            result.repairProblem = "the server's version file could not be fetched: " + error;
            return;
        }
        result.fetchedBytes += base::FileLength(serverPath).value_or(0);
        server = formats::VersionFile::ReadFile(serverPath);
        const auto serverBytes = base::ReadFile(serverPath);
        base::RemoveAll(serverPath);
        const auto deviceBytes = base::ReadFile(Path(VERSION_FILE));
        // Compared byte for byte, since records of another publication would mix two versions in
        // one data file. A device without a readable "ver" goes on with the server's list.
        if (deviceBytes && deviceBytes != serverBytes) {
            result.repairProblem = base::Format(
                "the server publishes another version ({0}); the launcher updates the device to it",
                server.version);
            return;
        }
    } catch (const std::exception& error) {
        base::RemoveAll(serverPath);
        result.repairProblem = std::string("the server's version file cannot be read: ") + error.what();
        return;
    }
    if (server.files.empty()) {
        result.repairProblem = "the server's version file lists no data file";
        return;
    }

    if (result.wholeFile) {
        const formats::VFile& data = server.files.front();
        // Fetched under a temporary name beside the data file, so the present file stays untouched
        // until the transfer has succeeded and one rename replaces it.
        const std::string fresh = dataPath + std::string(VDisk::TEMPORARY_SUFFIX);
        if (auto error = Fetch(Url(data.name), data.name, fresh, data.hash, data.len); !error.empty()) {
            result.repairProblem = base::Format("{0} could not be fetched: {1}", data.name, error);
            return;
        }
        std::filesystem::rename(fresh, dataPath);
        base::SyncFileAndFolder(dataPath);
        ++result.fetchedFiles;
        result.fetchedBytes += data.len;
    } else {
        // The damage is already in `result`; this second opening is only for the disk, now with
        // the server's list supplying the lengths for a salvage.
        std::vector<DataFileCheck::Damaged> ignored;
        std::optional<VDisk> disk = OpenDisk(dataPath, server.files, ignored);
        if (!disk) {
            result.repairProblem = "the data file changed while it was repaired";
            return;
        }
        std::unordered_set<std::string> damagedNames;
        for (const auto& damage : result.damaged) damagedNames.insert(damage.name);
        std::unordered_set<std::string> listed;
        std::vector<formats::VFile> fetched;
        for (size_t i = 1; i < server.files.size(); ++i) {
            const formats::VFile& record = server.files[i];
            listed.insert(record.name);
            // An entry for the data file itself matches no record here. When that is the only
            // damage, nothing is fetched and the file is rewritten from its kept records alone.
            if (!damagedNames.contains(record.name)) continue;
            if (auto error = Fetch(Url(record.name), record.name, Path(record.name), record.hash, record.len);
                !error.empty()) {
                result.repairProblem = base::Format("{0} could not be fetched: {1}", record.name, error);
                // Records are fetched as loose files in the save folder, so those already there
                // are removed when a later one fails. The data file has not been touched yet.
                for (const formats::VFile& file : fetched) base::RemoveAll(Path(file.name));
                return;
            }
            formats::VFile file;
            file.name = record.name;
            file.len = record.len;
            file.hash = record.hash;
            fetched.push_back(std::move(file));
            ++result.fetchedFiles;
            // Counts the listed length, not the traffic: a record that needed three attempts is
            // counted once.
            result.fetchedBytes += record.len;
        }
        std::vector<formats::VFile> kept;
        // A record is taken from the old file only if the server lists it and it is undamaged. If
        // the server lists a and b, the file holds a, b and x, and b is damaged, then b is
        // fetched, a is kept and x is dropped.
        for (const formats::VFile& file : disk->files)
            if (listed.contains(file.name) && !damagedNames.contains(file.name)) kept.push_back(file);
        // A kept record can go bad between the check and this copy; those are returned, and the
        // repair then ends as failed.
        const auto again = disk->Update(dataPath, fetched, kept);
        if (!again.empty()) {
            result.repairProblem =
                base::Format("{0} was damaged again while it was copied", again.front().record.name);
            return;
        }
    }
    // Success is judged by reading the finished file again with the same rules, not by the fetches
    // having worked.
    const Result after = Check();
    if (!after.damaged.empty()) {
        result.repairProblem =
            base::Format("{0} is still damaged: {1}", after.damaged.front().name, after.damaged.front().why);
        return;
    }
    result.repaired = true;
}

}  // namespace rovane::launcher
