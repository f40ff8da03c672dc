/*
 * Holds the out-of-line parts of DataArray: the general bit writer that the inline Write_Bits
 * falls back to, whole-byte writes, and range queries over the per-byte stamps. Every write that
 * changes a byte updates that byte's value, its stamp, its block's stamp and m_lastChange
 * together. Because of that, Block_Stamp and Last_Change always agree with the per-byte stamps
 * that readers scan.
 */
#include "runtime/DataArray.h"

#include <algorithm>

namespace fabrello::runtime {

WriteResult DataArray::writeBitsByBytes(size_t position, unsigned bitStart, unsigned bits, uint64_t value,
                                        uint64_t stamp) {
    WriteResult r;
    if (bits == 0 || bits > 64 || bitStart > 7 || position >= kDataArrayBytes)
        return r;
    // Example: position 3, bitStart 6, bits 4 covers bits 30 to 33. lastBit is 33, so the write
    // touches bytes 3 and 4, and end is 5.
    const size_t lastBit = position * 8 + bitStart + bits - 1;
    if (lastBit / 8 >= kDataArrayBytes)
        return r;
    r.ok = true;
    r.first = position;
    r.end = lastBit / 8 + 1;
    size_t bit = position * 8 + bitStart;
    for (unsigned done = 0; done < bits;) {
        const size_t byte = bit / 8;
        const unsigned shift = unsigned(bit % 8);
        // Each pass fills what remains of the current byte or what remains of the value. In the
        // example, 2 bits go at shift 6 of byte 3, then 2 bits go at shift 0 of byte 4.
        const unsigned n = std::min(8u - shift, bits - done);
        const uint8_t mask = uint8_t(((1u << n) - 1u) << shift);
        const uint8_t part = uint8_t((unsigned(value >> done) << shift) & mask);
        const uint8_t next = uint8_t((m_bytes[byte] & ~mask) | part);
        // A byte's first write takes the stamp even when it stores the value already there, so
        // All_Written and readers see it.
        if (next != m_bytes[byte] || m_stamp[byte] == 0) {
            m_bytes[byte] = next;
            m_stamp[byte] = stamp;
            m_blockStamp[byte / kDataArrayBlockBytes] = stamp;
            r.changed = true;
        }
        done += n;
        bit += n;
    }
    if (r.changed)
        m_lastChange = stamp;
    return r;
}

WriteResult DataArray::Write_Bytes(size_t position, std::span<const uint8_t> bytes) {
    WriteResult r;
    if (bytes.empty() || position >= kDataArrayBytes || bytes.size() > kDataArrayBytes - position)
        return r;
    r.ok = true;
    r.first = position;
    r.end = position + bytes.size();
    // The stamp is taken once the range is accepted, so Now() advances even when no byte changes.
    const uint64_t stamp = ++m_now;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t& b = m_bytes[position + i];
        if (b != bytes[i] || m_stamp[position + i] == 0) {
            b = bytes[i];
            m_stamp[position + i] = stamp;
            m_blockStamp[(position + i) / kDataArrayBlockBytes] = stamp;
            r.changed = true;
        }
    }
    if (r.changed)
        m_lastChange = stamp;
    return r;
}

bool DataArray::All_Written(size_t first, size_t end) const {
    for (size_t i = first; i < end && i < kDataArrayBytes; ++i)
        if (m_stamp[i] == 0)
            return false;
    // An empty range, or one reaching past the array, answers false even when every byte the loop
    // checked was written.
    return first < end && end <= kDataArrayBytes;
}

bool DataArray::Changed_Since(size_t first, size_t end, uint64_t since) const {
    for (size_t i = first; i < end && i < kDataArrayBytes; ++i)
        if (m_stamp[i] > since)
            return true;
    return false;
}

} // namespace fabrello::runtime
