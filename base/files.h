// File helpers on std::filesystem: whole-file reads, atomic replacement,
// path pieces with "/" separators as the system's paths use. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::base {

bool FileExists(const std::string& path);  // a regular file
bool DirectoryExists(const std::string& path);
std::optional<int64_t> FileLength(const std::string& path);

std::optional<std::string> ReadFile(const std::string& path);  // absent when unreadable or a folder
// Writes `bytes` to a temporary file beside `path`, syncs it, renames it over
// `path` and syncs the folder: a crash leaves the old or the new content.
// Throws std::system_error on failure (the old file is then untouched).
void WriteFileAtomic(const std::string& path, std::string_view bytes);
// Copies the file `from` over `to` as WriteFileAtomic writes: beside, synced,
// renamed, the folder synced; the bytes are streamed, never held whole.
// Throws std::system_error on failure (`to` is then untouched).
void CopyFileAtomic(const std::string& from, const std::string& to);
// Makes `path` durable: fsync of the file, then of its folder.
void SyncFileAndFolder(const std::string& path);
// Makes the entry of `path` in its folder durable (after a rename): fsync of
// the folder only, for a file whose content was synced already.
void SyncFolder(const std::string& path);

// Closes `fd` on a short-lived helper thread and returns at once. Closing the
// last descriptor of a large file that was replaced (renamed over) or removed
// frees its blocks and cached pages, which takes a long time on some file
// systems; the caller need not wait for it, and a crash meanwhile loses
// nothing (the file is already gone from its folder). A negative `fd` is
// ignored. The list form closes all of them on one helper thread.
void CloseInBackground(int fd);
void CloseInBackground(std::vector<int> fds);

void CreateDirectories(const std::string& path);  // with parents; no error when present
void RemoveAll(const std::string& path);          // file or folder tree; no error when absent

// "a/b/c.txt" -> "a/b"; "c.txt" -> ""; "/x" -> "". Backslashes count as separators.
std::string FolderPart(std::string_view path);
// "a/b/c.txt" -> "c.txt".
std::string FinalComponent(std::string_view path);

// True when `path`, with every symbolic link on its way resolved, lies inside
// `folder` (resolved the same way) or is that folder; false when `folder`
// cannot be resolved. Tells a link that stays in a project from one that
// leads out of it.
bool ResolvesInside(const std::string& path, const std::string& folder);

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes (tests, benchmarks, the demo's device folder).
class TemporaryFolder {
  public:
    explicit TemporaryFolder(std::string_view prefix = "rovane");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return _path; }
    std::string operator/(std::string_view name) const { return _path + "/" + std::string(name); }

  private:
    std::string _path;
};

}  // namespace rovane::base
