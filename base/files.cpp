#include "base/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace rovane::base {
namespace {

// Opens the path only to sync it. fsync acts on the file and not on one descriptor's writes, so
// data written earlier through another descriptor is covered too.
void SyncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + path);
    int rc = ::fsync(fd);
    // Saved at once, because close may overwrite errno before it is examined below.
    int err = errno;
    ::close(fd);
    // Some file systems refuse fsync on folders; the data itself is synced.
    if (rc != 0 && !(flags & O_DIRECTORY && (err == EINVAL || err == EROFS)))
        throw std::system_error(err, std::generic_category(), "fsync " + path);
}

}  // namespace

// The error_code overload turns a missing or unreachable path into false instead of an exception.
// Links are followed, so a link to a regular file counts.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<int64_t> FileLength(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<int64_t>(size);
}

std::optional<std::string> ReadFile(const std::string& path) {
    // A folder opens as a stream on Linux and reports an enormous size.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size <= 0) {
        // Kernel files (/proc, /sys) report no size, or cannot seek, yet have
        // contents: read from a fresh stream to the end.
        std::ifstream whole(path, std::ios::binary);
        if (!whole) return std::nullopt;
        bytes.assign(std::istreambuf_iterator<char>(whole), std::istreambuf_iterator<char>());
        if (whole.bad()) return std::nullopt;
        return bytes;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        // sysfs files report a page as their size and hold less: keep what there was.
        if (in.bad() || !in.eof()) return std::nullopt;
        bytes.resize(static_cast<size_t>(in.gcount()));
    }
    return bytes;
}

void SyncFileAndFolder(const std::string& path) {
    SyncPath(path, O_RDONLY);
    std::string folder = FolderPart(path);
    SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
}

void SyncFolder(const std::string& path) {
    std::string folder = FolderPart(path);
    SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
}

// The temporary file is a sibling of the target because rename cannot replace a file across file
// systems.
void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".writing";
    {
        // O_TRUNC clears what an interrupted earlier write may have left under the temporary name.
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + temporary);
        size_t done = 0;
        while (done < bytes.size()) {
            // write may take less than it was given: if 4 of 10 bytes go out, the next round
            // starts at byte 4 with 6 left.
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                int err = errno;
                ::close(fd);
                ::unlink(temporary.c_str());
                throw std::system_error(err, std::generic_category(), "write " + temporary);
            }
            done += static_cast<size_t>(n);
        }
        // Must come before the rename; otherwise a crash could leave the new name pointing at
        // content that never reached the disk.
        if (::fsync(fd) != 0) {
            int err = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            throw std::system_error(err, std::generic_category(), "fsync " + temporary);
        }
        ::close(fd);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(err, std::generic_category(), "rename " + temporary);
    }
    std::string folder = FolderPart(path);
    SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
}

void CopyFileAtomic(const std::string& from, const std::string& to) {
    const std::string temporary = to + ".writing";
    std::error_code error;
    std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) {
        try {
            SyncPath(temporary, O_RDONLY);
        } catch (const std::system_error& failure) {
            error = failure.code();
        }
    }
    if (!error && ::rename(temporary.c_str(), to.c_str()) != 0) error.assign(errno, std::generic_category());
    if (error) {
        ::unlink(temporary.c_str());
        throw std::system_error(error, "copy " + from + " to " + to);
    }
    SyncFolder(to);
}

void CloseInBackground(int fd) {
    CloseInBackground(std::vector<int>{fd});
}

void CloseInBackground(std::vector<int> fds) {
    std::erase_if(fds, [](int fd) { return fd < 0; });
    if (fds.empty()) return;
    auto closeAll = [](const std::vector<int>& all) {
        for (int fd : all) ::close(fd);
    };
    try {
        // The thread works on its own copies, so it may outlive this call, and `fds` is still
        // complete for the fallback when no thread can be started.
        std::thread([fds, closeAll] { closeAll(fds); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: close here.
        closeAll(fds);
    }
}

void CreateDirectories(const std::string& path) {
    // FolderPart gives an empty text for a bare file name; there is nothing to create then.
    if (path.empty()) return;
    fs::create_directories(path);
}

// File system errors are dropped, which also lets the TemporaryFolder destructor call this without
// handling them.
void RemoveAll(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string FolderPart(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash));
}

std::string FinalComponent(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    if (slash == std::string_view::npos) return std::string(path);
    return std::string(path.substr(slash + 1));
}

bool ResolvesInside(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    if (error) return false;
    // Unlike `folder`, `path` need not exist in full: weakly_canonical resolves the part that
    // exists and normalizes the rest.
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error) return false;
    // Compares whole components, not characters: for the root /a/b, the path /a/b/c uses up the
    // root and is inside, while /a/bc differs at the second name and is outside.
    auto [rootEnd, rest] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return rootEnd == root.end();
}

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    const char* root = std::getenv("TMPDIR");
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/" + std::string(prefix) + "-XXXXXX";
    // mkdtemp replaces the X characters in place, so afterwards `pattern` holds the name of the
    // folder it made.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    _path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    RemoveAll(_path);
}

}  // namespace rovane::base
