/*
 * Formats the running CRC as text; more bytes may still follow.
 */
#include "launcher/crc32_digest.h"

#include "launcher/utility.h"

namespace Rovane::Core {

std::string Crc32Digest::Text() const { return Utility::ToHash(_hasher.Value()); }

}  // namespace Rovane::Core
