// The content build shared by `rovane demo` and `rovane build`: a content
// project is staged (its Assets/ and bundle rules copied into a work folder,
// generated files such as the encrypted game assembly added), packed into
// bundles and the manifest bundle, and given its "ver" and "res"; the key file
// that encrypts the assembly is made here too (random, readable by its owner
// only, never printed). Every failure throws std::runtime_error naming the
// file or folder. Any thread; one build per work folder at a time.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "formats/vfile.h"

namespace rovane::tools {

struct ContentVersion {
    // Folders that hold Assets/ (and possibly a bundle rules file), copied
    // in order: a later folder's file replaces an earlier one's.
    std::vector<std::string> sources;
    // Files added after the copy: project path ("Assets/...") to bytes.
    std::map<std::string, std::string> generated;
    int version = 0;
};

// Stages `content` in `stageFolder` and packs it into `outputFolder` (both
// emptied first): the bundles, the manifest bundle, "ver" and "res". Returns
// the packed bundle names (the manifest bundle last).
std::vector<std::string> PackContent(const ContentVersion& content, const std::string& stageFolder,
                                     const std::string& outputFolder);

// The records of a version file (the data file "res" first); empty when the
// file does not exist. Throws when it exists but cannot be read.
std::vector<formats::VFile> ReadVersionRecords(const std::string& versionFile);

// The file at `path`, encrypted as the start-up decrypts it (AES, the key text).
std::string EncryptFile(const std::string& path, const std::string& key);

// The key text in `path` (one trailing line break dropped); made first when
// the file does not exist. Throws when the file holds no usable key.
std::string LoadOrCreateKey(const std::string& path);
// Writes a new random key into `path`, readable and writable by its owner only.
std::string CreateKeyFile(const std::string& path);
// The key text in `path`; throws naming the file when it is missing or unusable.
std::string ReadKeyFile(const std::string& path);

}  // namespace rovane::tools
