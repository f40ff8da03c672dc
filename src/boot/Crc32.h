#pragma once
// CRC-32 as used by Ethernet and zlib (reflected polynomial 0xEDB88320, initial
// value and final XOR 0xFFFFFFFF): the check value of "123456789" is 0xCBF43926.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fabrello::boot {

// Continues a CRC over more bytes: Crc32(b, Crc32(a)) == Crc32(a + b).
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);
// The same with tables only, never with the processor's carry-less
// multiplication (the reference the faster path is checked against).
uint32_t Crc32_Table(const void* data, size_t size, uint32_t crc = 0);
inline uint32_t Crc32(std::string_view bytes, uint32_t crc = 0)
{
    return Crc32(bytes.data(), bytes.size(), crc);
}

} // namespace fabrello::boot
