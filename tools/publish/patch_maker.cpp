/*
 * Compresses the new bytes into a single zstd frame with the old bytes as its reference. Make sets
 * up a fresh context for each patch, with the window that WindowLog picks, and every libzstd
 * result passes through Check, which turns an error code into an exception.
 */
#include "tools/publish/patch_maker.h"

#include <zstd.h>

#include <memory>
#include <stdexcept>

#include "base/format.h"

namespace rovane::tools {
namespace {

struct CCtxFree {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};

void Check(size_t result, const char* what) {
    if (ZSTD_isError(result))
        throw std::runtime_error(
            base::Format("cannot make a patch ({0}: {1})", what, ZSTD_getErrorName(result)));
}

}  // namespace

int PatchMaker::WindowLog(size_t oldLength, size_t newLength) {
    const size_t total = oldLength + newLength;
    const ZSTD_bounds bounds = ZSTD_cParam_getBounds(ZSTD_c_windowLog);
    // Stops at the first power of two that holds the total: 3,000,000 + 1,200,000 bytes gives 23,
    // as 2^22 is only 4,194,304. The loop ends at upperBound for larger totals.
    int log = bounds.lowerBound;
    while (log < bounds.upperBound && (size_t(1) << log) < total) ++log;
    return log;
}

std::string PatchMaker::Make(std::string_view oldBytes, std::string_view newBytes) {
    std::unique_ptr<ZSTD_CCtx, CCtxFree> context(ZSTD_createCCtx());
    if (!context) throw std::runtime_error("cannot make a patch (out of memory)");
    ZSTD_CCtx* cctx = context.get();
    Check(ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, LEVEL), "level");
    Check(ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1), "long-distance matching");
    Check(ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, WindowLog(oldBytes.size(), newBytes.size())),
          "window");
    Check(ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 0), "checksum");
    Check(ZSTD_CCtx_setPledgedSrcSize(cctx, newBytes.size()), "size");
    // The prefix is referenced, not copied, so the old bytes must stay alive until ZSTD_compress2
    // returns. It holds for the next frame only.
    Check(ZSTD_CCtx_refPrefix(cctx, oldBytes.data(), oldBytes.size()), "reference");
    // ZSTD_compressBound is the worst case for a frame, so one call always has room; the text is
    // then cut to the real size.
    std::string patch(ZSTD_compressBound(newBytes.size()), '\0');
    const size_t size = ZSTD_compress2(cctx, patch.data(), patch.size(), newBytes.data(), newBytes.size());
    Check(size, "compression");
    patch.resize(size);
    return patch;
}

}  // namespace rovane::tools
