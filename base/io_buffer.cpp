/*
 * Hands out page-aligned memory, where a lease borrows one block kept per thread and marks it
 * taken until the lease ends, so no lock is needed.
 */
#include "base/io_buffer.h"

#include <unistd.h>

#include <cstdlib>
#include <new>

namespace rovane::base {
namespace {

struct ThreadScratch {
    std::unique_ptr<IoBuffer> buffer;
    bool leased = false;
};

ThreadScratch& Scratch() {
    thread_local ThreadScratch scratch;
    return scratch;
}

}  // namespace

size_t IoBuffer::PageSize() {
    static const size_t page = [] {
        long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<size_t>(size) : size_t(4096);
    }();
    return page;
}

void IoBuffer::Release::operator()(uint8_t* memory) const {
    std::free(memory);
}

IoBuffer::IoBuffer(size_t size) {
    const size_t page = PageSize();
    // aligned_alloc wants a size that is a multiple of the alignment: with 4096-byte pages, 5000
    // becomes 8192, and 0 still gets one page.
    _size = size == 0 ? page : (size + page - 1) / page * page;
    // aligned_alloc leaves the memory as it is: no page is touched until a read fills it.
    auto* memory = static_cast<uint8_t*>(std::aligned_alloc(page, _size));
    if (memory == nullptr) throw std::bad_alloc();
    _memory.reset(memory);
}

ScratchBuffer::ScratchBuffer() {
    ThreadScratch& scratch = Scratch();
    if (scratch.leased) {
        _own = std::make_unique<IoBuffer>();
        _buffer = _own.get();
        return;
    }
    if (!scratch.buffer) scratch.buffer = std::make_unique<IoBuffer>();
    // Set only after the allocation above has succeeded, so a thrown bad_alloc doesn't leave the
    // thread's buffer marked as taken.
    scratch.leased = true;
    _buffer = scratch.buffer.get();
}

ScratchBuffer::~ScratchBuffer() {
    if (!_own) Scratch().leased = false;
}

}  // namespace rovane::base
