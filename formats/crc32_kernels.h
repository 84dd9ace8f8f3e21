// The CRC-32 kernels behind CRC32 for the default polynomial, over the
// running (not inverted) value: the byte-wise table walk is the reference;
// slicing-by-8 is the portable fast path; carry-less multiply folding
// (PCLMULQDQ, or VPCLMULQDQ on 256-bit registers) on x86-64 and the CRC32
// instructions on 64-bit Arm are chosen at run time when the processor has
// them. All kernels give the same value for the same bytes. Pure functions;
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rovane::formats::detail {

enum class Crc32Kernel { Bytewise, Slicing8, Clmul, VClmul, ArmCrc };

std::string_view KernelName(Crc32Kernel kernel);
bool KernelAvailable(Crc32Kernel kernel);
std::vector<Crc32Kernel> AvailableKernels();
// The fastest available kernel (picked once).
Crc32Kernel BestKernel();

// `table` is a 256-entry table of any polynomial.
uint32_t Crc32Bytewise(const uint32_t* table, uint32_t state, const uint8_t* data, size_t size);
// The default polynomial through `kernel`, which must be available.
uint32_t Crc32Update(Crc32Kernel kernel, uint32_t state, const uint8_t* data, size_t size);
// The default polynomial through the best kernel.
uint32_t Crc32Fast(uint32_t state, const uint8_t* data, size_t size);

}  // namespace rovane::formats::detail
