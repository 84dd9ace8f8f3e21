/*
 * Builds the shipped content and looks after the key that encrypts the assembly. PackContent lays
 * the sources over each other in a stage folder, adds the generated files, packs the stage and
 * then writes the version files for the bundles it got. It does not encrypt anything itself:
 * generated bytes are packed as given, so a caller runs EncryptFile before it. LoadOrCreateKey
 * chooses between ReadKeyFile and CreateKeyFile, and all three return the key without its line
 * break.
 */
#include "tools/build/content_build.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "base/binary_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "formats/utility.h"
#include "launcher/versions.h"
#include "script/hotfix/crypto_helper.h"
#include "tools/build/bundle_builder.h"
#include "tools/publish/versions_builder.h"

namespace rovane::tools {

namespace {

namespace fs = std::filesystem;

// The shortest of the three lengths that ReadKeyFile accepts; the alphabet is ASCII, so characters
// and bytes are the same count.
constexpr size_t KEY_LENGTH = 16;

[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why);
}

// Copies the files of the project `from` that its bundles would hold into
// `to`, replacing files of the same name; a link inside the project is copied
// as what it points to, one that leads out of it is refused.
void Overlay(const fs::path& from, const fs::path& to) {
    if (!fs::is_directory(from)) Fail(base::Format("no folder {0}", from.string()));
    // The listed paths are relative to the project, so each one serves for both the source and the
    // target.
    for (const std::string& path : tools::BundleBuilder::PackedFiles(from.string())) {
        const fs::path target = to / path;
        fs::create_directories(target.parent_path());
        fs::copy_file(from / path, target, fs::copy_options::overwrite_existing);
    }
}

std::string TrimmedKey(std::string key) {
    // Drops one line break at most: "abc\r\n" becomes "abc", but "abc\n\n" keeps one "\n".
    if (!key.empty() && key.back() == '\n') key.pop_back();
    if (!key.empty() && key.back() == '\r') key.pop_back();
    return key;
}

}  // namespace

std::vector<std::string> PackContent(const ContentVersion& content, const std::string& stageFolder,
                                     const std::string& outputFolder) {
    const fs::path stage = stageFolder;
    // Leftovers of an earlier build would otherwise be packed with the new content.
    fs::remove_all(stage);
    fs::create_directories(stage);
    for (const std::string& source : content.sources) {
        Overlay(source, stage);
        const fs::path rules = fs::path(source) / tools::BundleBuilder::RULES_FILE;
        // The rules file is copied on its own, apart from the packed files. Rules are not merged:
        // the last source that has such a file supplies all of them.
        if (fs::is_regular_file(rules)) {
            fs::copy_file(rules, stage / tools::BundleBuilder::RULES_FILE,
                          fs::copy_options::overwrite_existing);
        }
    }
    // Written after the sources, so a generated file replaces a source file at the same path.
    for (const auto& [path, bytes] : content.generated) {
        const fs::path target = stage / path;
        fs::create_directories(target.parent_path());
        base::WriteFileAtomic(target.string(), bytes);
    }

    fs::remove_all(outputFolder);
    base::CreateDirectories(outputFolder);
    tools::BundleBuilder builder;
    builder.hashFile = [](const std::string& path) { return formats::Utility::GetFileCRC32Hash(path); };
    std::vector<std::string> names = builder.Build(stage.string(), outputFolder).bundles;
    // Needs the finished bundles and their names, so it comes after the build.
    tools::VersionsBuilder::Build(outputFolder, names, content.version);
    return names;
}

std::vector<formats::VFile> ReadVersionRecords(const std::string& versionFile) {
    if (!base::FileExists(versionFile)) return {};
    auto reader = base::BinaryReader::OpenFile(versionFile);
    // The leading integer is read only to bring the reader to the start of the list.
    reader.ReadInt32();
    return formats::VFile::ReadList(reader);
}

std::string EncryptFile(const std::string& path, const std::string& key) {
    auto plain = base::ReadFile(path);
    if (!plain) Fail(base::Format("cannot read {0}", path));
    auto encrypted = script::CryptoHelper::AesEncrypt(std::string_view(*plain), key);
    if (!encrypted) Fail(base::Format("cannot encrypt {0}", path));
    // The result is binary and may hold zero bytes, so its size counts and not a terminator.
    return std::string(encrypted->begin(), encrypted->end());
}

std::string CreateKeyFile(const std::string& path) {
    static constexpr std::string_view ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // Both ends are included, hence the - 1: the 62 characters have the indexes 0 to 61.
    std::uniform_int_distribution<size_t> pick(0, ALPHABET.size() - 1);
    std::string key;
    for (size_t i = 0; i < KEY_LENGTH; ++i) key += ALPHABET[pick(random)];

    base::CreateDirectories(base::FolderPart(path));
    // Made with the owner's permissions from the start: no moment in which
    // others could read it, and an existing file is never replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) Fail(base::Format("cannot create the key file {0}: {1}", path, std::strerror(errno)));
    const std::string line = key + "\n";
    // A short write counts as a failure, since part of a key is no key.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    // A broken file must not stay: O_EXCL would refuse to create it again, and LoadOrCreateKey
    // would try to read it.
    if (!written || !synced) {
        ::unlink(path.c_str());
        Fail(base::Format("cannot write the key file {0}", path));
    }
    return key;
}

std::string ReadKeyFile(const std::string& path) {
    std::error_code error;
    // The form with an error code does not throw, so each case below can give its own message.
    const fs::file_type type = fs::status(path, error).type();
    if (type == fs::file_type::not_found) Fail(base::Format("the key file {0} does not exist", path));
    if (type == fs::file_type::directory)
        Fail(base::Format("the key file {0} is a folder, not a key file", path));
    // Opened only to learn the reason from errno, which the empty result of ReadFile does not
    // carry.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail(base::Format("the key file {0} cannot be read: {1}", path, std::strerror(errno)));
    ::close(fd);
    auto bytes = base::ReadFile(path);
    if (!bytes) Fail(base::Format("the key file {0} cannot be read", path));
    std::string key = TrimmedKey(*bytes);
    if (!script::CryptoHelper::IsValidKey(key)) {
        Fail(base::Format("the key in {0} is not usable: it must be 16, 24 or 32 bytes of UTF-8 text", path));
    }
    return key;
}

std::string LoadOrCreateKey(const std::string& path) {
    // A folder at this path also counts as existing and gets its message from ReadKeyFile.
    if (fs::exists(path)) return ReadKeyFile(path);
    return CreateKeyFile(path);
}

}  // namespace rovane::tools
