#pragma once
// The converter's internal data array (shell/DataArraySize.h): the bytes that decoded telegrams and
// subscribed messages write and publish rows read. Besides the bytes it keeps,
// per byte, the stamp of the last write that changed it (a first write counts
// as a change even when it stores the value already there), so that a reader
// can ask "did anything in this range change since stamp S" without copies.
// No allocation after construction.
#include "shell/DataArraySize.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace fabrello::runtime {

inline constexpr size_t kDataArrayBytes = shell::kDataArrayBytes;
// The array's bytes in blocks of this size, each with the stamp of its latest
// change, so that a reader finds the changes since a stamp without looking at
// every byte.
inline constexpr size_t kDataArrayBlockBytes = 64;
inline constexpr size_t kDataArrayBlocks = (kDataArrayBytes + kDataArrayBlockBytes - 1) / kDataArrayBlockBytes;

// The range of bytes a write touched and whether any of them changed.
struct WriteResult {
    bool ok = false;       // false: the write ran past the array's end and wrote nothing
    bool changed = false;  // some byte's value changed, or some byte was written for the first time
    size_t first = 0;      // first byte touched
    size_t end = 0;        // one past the last byte touched
};

class DataArray {
public:
    std::span<const uint8_t, kDataArrayBytes> Bytes() const { return m_bytes; }
    uint8_t At(size_t i) const { return m_bytes[i]; }

    // Writes the low 'bits' bits (1..64) of 'value' at byte 'position' starting
    // at bit 'bitStart' (0..7, 0 = least significant), least significant bit
    // first, continuing into the following bytes; the other bits of those bytes
    // are kept. Refused (ok = false, nothing written) when a bit would land past
    // the array's end or 'bits' is 0 or over 64.
    WriteResult Write_Bits(size_t position, unsigned bitStart, unsigned bits, uint64_t value);
    // Writes whole bytes at 'position'; refused like Write_Bits past the end.
    WriteResult Write_Bytes(size_t position, std::span<const uint8_t> bytes);

    // True when some write has touched byte i.
    bool Written(size_t i) const { return m_stamp[i] != 0; }
    // True when every byte of [first, end) has been written at least once.
    bool All_Written(size_t first, size_t end) const;
    // The stamp of the last write that changed byte i (0: never written).
    uint64_t Stamp(size_t i) const { return m_stamp[i]; }
    // True when a byte of [first, end) changed after 'since' (a stamp from Now()).
    bool Changed_Since(size_t first, size_t end, uint64_t since) const;
    // The stamp of the latest write; stamps only grow.
    uint64_t Now() const { return m_now; }
    // The stamp of the latest write that changed a byte (0: none yet).
    uint64_t Last_Change() const { return m_lastChange; }
    // The stamp of the latest change in block b (bytes b*64 ... b*64+63).
    uint64_t Block_Stamp(size_t b) const { return m_blockStamp[b]; }

    // Several writes that share one stamp, such as those of one telegram:
    // Begin_Writes takes the stamp, and Write_Bits with that stamp gives it to
    // the bytes each write changes.
    uint64_t Begin_Writes() { return ++m_now; }
    WriteResult Write_Bits(size_t position, unsigned bitStart, unsigned bits, uint64_t value, uint64_t stamp);

private:
    // Write_Bits for any write, bit by bit.
    WriteResult writeBitsByBytes(size_t position, unsigned bitStart, unsigned bits, uint64_t value, uint64_t stamp);

    std::array<uint8_t, kDataArrayBytes> m_bytes{};
    std::array<uint64_t, kDataArrayBytes> m_stamp{};
    std::array<uint64_t, kDataArrayBlocks> m_blockStamp{};
    uint64_t m_now = 0;
    uint64_t m_lastChange = 0;
};

// Decoding writes a few values per telegram, inline: a value within one byte
// is merged into that byte alone, one whose bits lie in the eight bytes from
// 'position' into those bytes taken as a little-endian word; the others go
// byte by byte.
[[gnu::always_inline]] inline WriteResult DataArray::Write_Bits(size_t position, unsigned bitStart, unsigned bits, uint64_t value)
{
    // A refused write takes no stamp.
    const uint64_t stamp = m_now + 1;
    const WriteResult r = Write_Bits(position, bitStart, bits, value, stamp);
    if (r.ok)
        m_now = stamp;
    return r;
}

[[gnu::always_inline]] inline WriteResult DataArray::Write_Bits(size_t position, unsigned bitStart, unsigned bits,
                                                                uint64_t value, uint64_t stamp)
{
    if (bits - 1u < 8u && bitStart + bits <= 8 && position < kDataArrayBytes) [[likely]] {
        // Byte-sized loads and stores: the next write to the same byte reads
        // what this one stored without waiting for it.
        const uint8_t mask = uint8_t(((1u << bits) - 1u) << bitStart);
        const uint8_t old = m_bytes[position];
        const uint8_t next = uint8_t((old & ~mask) | (uint8_t(value << bitStart) & mask));
        m_bytes[position] = next;
        const uint64_t was = m_stamp[position];
        const bool changed = (old != next) | (was == 0);
        m_stamp[position] = changed ? stamp : was;
        uint64_t& block = m_blockStamp[position / kDataArrayBlockBytes];
        block = changed ? stamp : block;
        if (changed)
            m_lastChange = stamp;
        WriteResult r;
        r.ok = true;
        r.changed = changed;
        r.first = position;
        r.end = position + 1;
        return r;
    }
    const bool inWord = bits - 1u < 64u && bitStart < 8 && bitStart + bits <= 64 && position <= kDataArrayBytes - 8;
    if (std::endian::native != std::endian::little || !inWord) [[unlikely]]
        return writeBitsByBytes(position, bitStart, bits, value, stamp);
    uint64_t old;
    std::memcpy(&old, m_bytes.data() + position, 8);
    const uint64_t mask = (~uint64_t(0) >> (64 - bits)) << bitStart;
    const uint64_t next = (old & ~mask) | ((value << bitStart) & mask);
    std::memcpy(m_bytes.data() + position, &next, 8);
    const uint64_t diff = old ^ next;
    const size_t touched = (bitStart + bits + 7) / 8;
    uint64_t* st = m_stamp.data() + position;
    // A changed byte, or one written for the first time, takes the new stamp.
    auto stampByte = [&](size_t k) {
        const uint64_t was = st[k];
        const bool c = (uint8_t(diff >> (8 * k)) != 0) | (was == 0);
        st[k] = c ? stamp : was;
        return c;
    };
    bool changed = stampByte(0); // most writes touch one byte
    for (size_t k = 1; k < touched; ++k)
        changed |= stampByte(k);
    if (changed) {
        // The blocks of the bytes touched (at most two) and the array take the
        // stamp too; a block stamp only says "look here", so marking a block
        // whose touched bytes kept their values costs a look, never a miss.
        m_lastChange = stamp;
        m_blockStamp[position / kDataArrayBlockBytes] = stamp;
        m_blockStamp[(position + touched - 1) / kDataArrayBlockBytes] = stamp;
    }
    WriteResult r;
    r.ok = true;
    r.changed = changed;
    r.first = position;
    r.end = position + touched;
    return r;
}

} // namespace fabrello::runtime
