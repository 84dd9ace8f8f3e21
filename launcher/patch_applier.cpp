/*
 * Rebuilds a file from a base range and a zstd patch, and installs it only when it matches the
 * target record. Apply maps the base and decodes the patch with the base as its prefix. In the
 * plain form the bytes go straight into the mapped temporary file; in the decrypted form the base
 * is decrypted in memory, patched there, encrypted again and written out. Both forms meet at the
 * same ResultCheck and at Install, which syncs the temporary file and renames it over the output.
 * Errors come back as text, and an empty optional means success.
 */
#include "launcher/patch_applier.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
// ZSTD_d_stableOutBuffer: the decoder writes into, and matches against, the
// mapped output file instead of a window-sized buffer of its own.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "formats/crc32.h"
#include "formats/delta_index.h"
#include "formats/sha256.h"
#include "formats/utility.h"
#include "launcher/decrypted_bundle.h"

namespace rovane::launcher {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : _fd(fd) {}
    ~Fd() {
        if (_fd >= 0) ::close(_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return _fd; }
    int Release() {
        int fd = _fd;
        // Keeps the destructor from closing the number a second time, when another open may
        // already have been given it.
        _fd = -1;
        return fd;
    }

  private:
    int _fd;
};

// A read-only mapping of a byte range of a file.
class Mapping {
  public:
    Mapping(const std::string& path, int64_t offset, int64_t length) {
        // mmap refuses a length of zero, so an empty range counts as mapped and data() gives null.
        if (length == 0) {
            _ok = true;
            return;
        }
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) return;
        const int64_t page = ::sysconf(_SC_PAGESIZE);
        // mmap wants a page-aligned offset. With pages of 4096, offset 5000 and length 100, the
        // mapping starts at 4096, _skip is 904 and _size 1004, and data() points at byte 5000.
        const int64_t start = offset - offset % page;
        _skip = static_cast<size_t>(offset - start);
        _size = static_cast<size_t>(length) + _skip;
        // The mapping outlives the descriptor, which closes when the constructor returns.
        void* at = ::mmap(nullptr, _size, PROT_READ, MAP_PRIVATE, fd.get(), start);
        if (at == MAP_FAILED) return;
        _at = static_cast<uint8_t*>(at);
        ::madvise(_at, _size, MADV_SEQUENTIAL);
        _ok = true;
    }
    ~Mapping() {
        if (_at) ::munmap(_at, _size);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    bool ok() const { return _ok; }
    const uint8_t* data() const { return _at ? _at + _skip : nullptr; }

  private:
    uint8_t* _at = nullptr;
    size_t _size = 0;
    size_t _skip = 0;
    bool _ok = false;
};

// The output file, sized to the record and mapped for writing.
class OutputMapping {
  public:
    OutputMapping(int fd, int64_t length) : _size(static_cast<size_t>(length)) {
        // The file must have its full length before it is written through the mapping: touching a
        // mapped page past the end of the file raises SIGBUS.
        if (::ftruncate(fd, length) != 0) return;
        if (length > 0) {
            // MAP_SHARED carries the writes into the file; with MAP_PRIVATE it would keep only the
            // zeros from ftruncate.
            void* at = ::mmap(nullptr, _size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (at == MAP_FAILED) return;
            _at = static_cast<uint8_t*>(at);
        }
        _ok = true;
    }
    ~OutputMapping() {
        if (_at) ::munmap(_at, _size);
    }
    OutputMapping(const OutputMapping&) = delete;
    OutputMapping& operator=(const OutputMapping&) = delete;
    bool ok() const { return _ok; }
    uint8_t* data() const { return _at; }
    size_t size() const { return _size; }
    bool Sync() const { return !_at || ::msync(_at, _size, MS_SYNC) == 0; }

  private:
    uint8_t* _at = nullptr;
    size_t _size;
    bool _ok = false;
};

struct DCtxFree {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        // A signal that arrives before a byte was written is no failure, so the call is repeated;
        // a short write goes on with the rest.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Checks and collects the result as it is written.
class ResultCheck {
  public:
    explicit ResultCheck(const PatchApplier::Target& target) : _target(target) {}
    void Add(const uint8_t* bytes, size_t size) {
        _crc.HashCore(bytes, size);
        // Without a digest in the record the SHA-256 work is saved, and Mismatch relies on the
        // length and the CRC alone.
        if (!_target.sha256.empty()) _sha.Update(std::span<const uint8_t>(bytes, size));
        _length += static_cast<int64_t>(size);
    }
    std::optional<std::string> Mismatch() {
        if (_length != _target.len)
            return base::Format("the patch gives {0} bytes, the record has {1}", _length, _target.len);
        if (!formats::Utility::VerifyCrc32Hash(formats::Utility::ToHash(_crc.Value()), _target.crc))
            return base::Format("the patch gives other bytes than the record (CRC {0}, not {1})",
                                formats::Utility::ToHash(_crc.Value()), _target.crc);
        if (!_target.sha256.empty() && _sha.FinalHex() != _target.sha256)
            return std::string("the patch gives other bytes than the signed record (SHA-256 differs)");
        return std::nullopt;
    }

  private:
    const PatchApplier::Target& _target;
    formats::CRC32 _crc;
    formats::Sha256 _sha;
    int64_t _length = 0;
};

// Where a patch is decoded to: the mapped output file, or memory.
struct OutputSpan {
    uint8_t* at;
    size_t size;
    uint8_t* data() const { return at; }
};

// Decompresses the patch straight into `out` (exactly the record's length),
// the reference as its prefix; `progress` sees each piece and the bytes so far.
template <typename Progress>
std::optional<std::string> DecompressInto(const std::string& patchPath, const void* reference,
                                          size_t referenceSize, OutputSpan out, Progress&& progress) {
    Fd patch(::open(patchPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (patch.get() < 0) return base::Format("cannot open the patch: {0}", std::strerror(errno));
    std::unique_ptr<ZSTD_DCtx, DCtxFree> context(ZSTD_createDCtx());
    if (!context) return std::string("out of memory for the patch");
    ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, PatchApplier::WINDOW_LOG_MAX);
    ZSTD_DCtx_setParameter(context.get(), ZSTD_d_stableOutBuffer, 1);
    // The decoder refers to the base bytes without copying them, so they must stay mapped or
    // allocated until the last step.
    if (ZSTD_isError(ZSTD_DCtx_refPrefix(context.get(), reference, referenceSize)))
        return std::string("the base cannot be used as the patch's reference");
    std::vector<uint8_t> in(ZSTD_DStreamInSize());
    uint8_t none = 0;  // an empty output still needs an address
    // One output buffer serves the whole frame: the stable-buffer mode requires the same address
    // and size on each call, with only pos moving forward.
    ZSTD_outBuffer output{out.data() ? out.data() : &none, out.size, 0};
    size_t pending = 1;  // the frame is not finished yet
    auto step = [&](ZSTD_inBuffer& input) -> std::optional<std::string> {
        const size_t before = output.pos;
        pending = ZSTD_decompressStream(context.get(), &output, &input);
        if (ZSTD_isError(pending)) {
            // The buffer is exactly as long as the record, so running out of room means the patch
            // holds too much, not that a larger buffer is needed.
            if (ZSTD_getErrorCode(pending) == ZSTD_error_dstSize_tooSmall)
                return std::string("the patch gives more bytes than the record has");
            return base::Format("the patch is damaged or not for this base ({0})",
                                ZSTD_getErrorName(pending));
        }
        if (output.pos > before) progress(out.data() + before, output.pos - before, output.pos);
        return std::nullopt;
    };
    bool any = false;
    while (true) {
        ssize_t got = ::read(patch.get(), in.data(), in.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return base::Format("cannot read the patch: {0}", std::strerror(errno));
        if (got == 0) break;
        any = true;
        ZSTD_inBuffer input{in.data(), static_cast<size_t>(got), 0};
        while (input.pos < input.size) {
            // Zero means the frame ended in an earlier step, so a byte still unread lies behind
            // it, whether in this piece or a later one.
            if (pending == 0) return std::string("the patch is damaged (bytes after its end)");
            if (auto error = step(input)) return error;
        }
    }
    if (!any) return std::string("the patch is empty");
    if (pending != 0) {
        // What the decoder still holds once the input has ended.
        ZSTD_inBuffer input{nullptr, 0, 0};
        if (auto error = step(input)) return error;
        if (pending != 0) return std::string("the patch is cut short");
    }
    // Too many bytes already fail inside the decoder, so this catches a frame that gives too few:
    // 900 bytes for a record of 1000.
    if (output.pos != out.size)
        return base::Format("the patch gives {0} bytes, the record has {1}", output.pos, out.size);
    return std::nullopt;
}

std::optional<std::string> Install(Fd& temporary, const std::string& temporaryPath,
                                   const std::string& outputPath) {
    // Synced before the rename, so that after a power loss the final name does not stand for
    // contents that had not reached the disk.
    if (::fsync(temporary.get()) != 0)
        return base::Format("cannot sync the result: {0}", std::strerror(errno));
    ::close(temporary.Release());
    // The temporary name is the output name plus a suffix, so both are in one folder and the
    // rename replaces the old file in one step.
    if (std::rename(temporaryPath.c_str(), outputPath.c_str()) != 0)
        return base::Format("cannot install the result: {0}", std::strerror(errno));
    base::SyncFolder(outputPath);
    return std::nullopt;
}

}  // namespace

// The output path stays untouched until Install, so a patch that fails before then leaves the file
// there as it was. The two early returns come before a temporary file is open; later errors go on
// to the cleanup at the end.
std::optional<std::string> PatchApplier::Apply(const Base& base, const std::string& patchPath,
                                               const std::string& outputPath, const Target& target,
                                               const Options& options) {
    const std::string temporaryPath = outputPath + TEMPORARY_SUFFIX;
    base::RemoveAll(temporaryPath);
    Mapping reference(base.path, base.offset, base.length);
    if (!reference.ok()) return base::Format("cannot map the base {0}: {1}", base.path, std::strerror(errno));

    // A shared writable mapping needs a descriptor that is open for reading too, hence O_RDWR.
    Fd temporary(::open(temporaryPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (temporary.get() < 0)
        return base::Format("cannot write {0}: {1}", temporaryPath, std::strerror(errno));
    ResultCheck check(target);
    std::optional<std::string> error;
    const bool decrypted = options.form == formats::DeltaIndex::FORM_DECRYPTED;
    if (decrypted) {
        auto plain =
            DecryptedBundle::Decrypt(std::string_view(reinterpret_cast<const char*>(reference.data()),
                                                      static_cast<size_t>(base.length)),
                                     options.key);
        if (!plain) {
            error = "the base is not an encrypted assembly bundle for this key";
        } else {
            // target.len is the length of the stored form but sizes the plain text as well, so
            // this path works only if encryption keeps the length.
            std::string result(static_cast<size_t>(target.len), '\0');
            error = DecompressInto(patchPath, plain->data(), plain->size(),
                                   OutputSpan{reinterpret_cast<uint8_t*>(result.data()), result.size()},
                                   [](const uint8_t*, size_t, size_t) {});
            std::optional<std::string> stored;
            if (!error && !(stored = DecryptedBundle::Encrypt(result, options.key)))
                error = "the patched bundle cannot be encrypted again";
            if (!error) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(stored->data());
                // The record describes the encrypted bytes, so these are checked and not the plain
                // ones.
                check.Add(bytes, stored->size());
                if (!WriteAll(temporary.get(), bytes, stored->size()))
                    error = base::Format("cannot write {0}: {1}", temporaryPath, std::strerror(errno));
            }
        }
    } else {
        // Decoded in place into the output file: the heap holds the patch's
        // input buffer, not a window as large as the file.
        OutputMapping out(temporary.get(), target.len);
        if (!out.ok()) {
            error = base::Format("cannot map {0}: {1}", temporaryPath, std::strerror(errno));
        } else {
            error = DecompressInto(patchPath, reference.data(), static_cast<size_t>(base.length),
                                   OutputSpan{out.data(), out.size()},
                                   [&](const uint8_t* bytes, size_t size, size_t written) {
                                       // Hashed piece by piece in output order, so the finished
                                       // file need not be read again.
                                       check.Add(bytes, size);
                                       if (options.afterPiece)
                                           options.afterPiece(static_cast<int64_t>(written));
                                   });
            if (!error && !out.Sync())
                error = base::Format("cannot write {0}: {1}", temporaryPath, std::strerror(errno));
        }
    }
    // Runs before Install, so a result that decoded without error but differs from the record is
    // not installed.
    if (!error) error = check.Mismatch();
    if (!error) error = Install(temporary, temporaryPath, outputPath);
    if (error) base::RemoveAll(temporaryPath);
    return error;
}

}  // namespace rovane::launcher
