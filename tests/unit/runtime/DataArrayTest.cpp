/*
 * Tests DataArray, a fixed array of kDataArrayBytes bytes (1440 in these cases, so 1439 is the
 * last index) that is written by byte runs or by bit fields and keeps a write counter, Now(), plus
 * a stamp per byte. Write_Bits puts the value in least significant bit first, from bit bitStart of
 * the byte at position, and keeps every bit it does not cover. It reports the first byte and one
 * past the last byte it touched, and whether any byte took a stamp. A refused write changes no
 * byte, no stamp and not Now(). Each byte's Stamp is the Now() of the last write that changed it
 * or wrote it for the first time, and Changed_Since and All_Written ask about half-open byte
 * ranges [from, to).
 */
#include "runtime/DataArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace fabrello::runtime;

// Worked case from the table: position 100, bitStart 5, 6 bits of 0x3F fill bits 5 to 7 of byte
// 100 (0xE0) and bits 0 to 2 of byte 101 (0x07), so end is 102.
TEST(DataArray, WritesBitsLeastSignificantFirstAndKeepsTheOtherBits) {
    struct Case {
        size_t position;
        unsigned bitStart, bits;
        uint64_t value;
        std::vector<uint8_t> before, after; // bytes from 'position'
        // One past the last byte the write touched.
        size_t end;
    };
    const Case cases[] = {
        {100, 0, 8, 0x55, {0xFF}, {0x55}, 101},
        {100, 5, 3, 0x7, {0x00}, {0xE0}, 101},
        {100, 5, 3, 0x0, {0xFF}, {0x1F}, 101},
        {100, 5, 6, 0x3F, {0x00, 0x00}, {0xE0, 0x07}, 102},          // runs on into the next byte
        {100, 0, 16, 0x1234, {0, 0}, {0x34, 0x12}, 102},               // little-endian
        {100, 3, 1, 1, {0xF0}, {0xF8}, 101},
        {1439, 0, 8, 0xAB, {0}, {0xAB}, 1440},                          // the last byte
        {100, 4, 32, 0xFFFFFFFF, {0x0F, 0, 0, 0, 0xF0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 105},
    };
    for (const Case& c : cases) {
        DataArray a;
        // Seeds the bytes first, so the expected bytes also check that the bits outside the field
        // keep their old value.
        a.Write_Bytes(c.position, c.before);
        const WriteResult r = a.Write_Bits(c.position, c.bitStart, c.bits, c.value);
        // ASSERT, because the range and byte checks mean nothing for a refused write.
        ASSERT_TRUE(r.ok) << c.position << "/" << c.bitStart << "/" << c.bits;
        EXPECT_EQ(r.first, c.position);
        EXPECT_EQ(r.end, c.end);
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(a.At(c.position + i), c.after[i]) << "byte " << i << " of case " << c.position << "/" << c.bitStart;
    }
}

TEST(DataArray, RefusesWritesPastTheEndAndWritesNothing) {
    DataArray a;
    // Bits 1 to 8 of byte 1439 would need bit 0 of byte 1440, one past the end. The cases at 421
    // and 422 show that a width of 0 or of more than 64 bits is refused, 64 being the width of the
    // uint64_t value.
    EXPECT_FALSE(a.Write_Bits(1439, 1, 8, 0xFF).ok);
    EXPECT_FALSE(a.Write_Bits(1440, 0, 1, 1).ok);
    EXPECT_FALSE(a.Write_Bits(0, 0, 0, 1).ok);
    EXPECT_FALSE(a.Write_Bits(0, 0, 65, 1).ok);
    const uint8_t two[2] = {1, 2};
    // The whole two-byte run is refused. Byte 1439, which would fit, is not written either.
    EXPECT_FALSE(a.Write_Bytes(1439, two).ok);
    EXPECT_EQ(a.At(1439), 0);
    EXPECT_FALSE(a.Written(1439));
    // Refused writes never advance the counter, so it is still at its start value.
    EXPECT_EQ(a.Now(), 0u);
}

TEST(DataArray, AFirstWriteIsAChangeAndARepeatedValueIsNot) {
    DataArray a;
    const uint64_t start = a.Now();
    // The range [10, 12) covers bytes 10 and 11, and neither has been written yet.
    EXPECT_FALSE(a.All_Written(10, 12));
    EXPECT_TRUE(a.Write_Bits(10, 0, 8, 0).changed); // the value already there, but the first write
    EXPECT_TRUE(a.Changed_Since(10, 11, start));
    EXPECT_FALSE(a.All_Written(10, 12));
    EXPECT_TRUE(a.Write_Bits(11, 0, 8, 0).changed);
    EXPECT_TRUE(a.All_Written(10, 12));
    const uint64_t seen = a.Now();
    EXPECT_FALSE(a.Write_Bits(10, 0, 8, 0).changed);
    // A rewrite of the same byte takes no new stamp, so nothing in the range is newer than seen.
    EXPECT_FALSE(a.Changed_Since(10, 12, seen));
    // Setting bit 3 of byte 11 turns 0 into 8. That is a real change, so the byte takes the new
    // stamp.
    EXPECT_TRUE(a.Write_Bits(11, 3, 1, 1).changed);
    EXPECT_TRUE(a.Changed_Since(10, 12, seen));
    // The range [10, 11) stops before byte 11, the only byte stamped after seen.
    EXPECT_FALSE(a.Changed_Since(10, 11, seen));
}

// Every write width and start bit, at the array's start, in its middle and
// up to its last byte, against a model that writes one bit at a time: the
// bytes, the range reported, and which bytes take the write's stamp (those
// that change and those written for the first time, none other).
TEST(DataArray, AgreesWithABitByBitModelForEveryWidthAndStart) {
    // The model keeps each byte's value and whether it was ever written, which is all it needs to
    // predict the stamps.
    struct Model {
        std::vector<uint8_t> bytes = std::vector<uint8_t>(kDataArrayBytes, 0);
        std::vector<bool> written = std::vector<bool>(kDataArrayBytes, false);
    };
    // With bitStart 7 and 64 bits, a write spans 9 bytes. At 1432 that reaches byte 1440, so the
    // positions near the end give both writes that fit and writes that are refused.
    const size_t positions[] = {0, 700, 1425, 1431, 1432, 1433, 1436, 1439};
    uint64_t seed = 0x9E3779B97F4A7C15u;
    // Xorshift steps from a fixed seed, so every run tries the same values.
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    DataArray a;
    Model m;
    for (size_t position : positions)
        for (unsigned bitStart = 0; bitStart < 8; ++bitStart)
            for (unsigned bits = 1; bits <= 64; ++bits)
                for (int round = 0; round < 2; ++round) { // the second round mostly rewrites what is there
                    // In the second round, about half the values are the byte already stored at
                    // position. At bitStart 0 that rewrites equal bits, which tests the
                    // written-but-unchanged path.
                    const uint64_t value = round == 0 ? next() : (next() & 1 ? next() : m.bytes[position]);
                    // Bit numbers over the whole array. For example, position 1439, bitStart 7 and
                    // 2 bits give bits 11519 and 11520, and the array ends at bit 11520, so the
                    // write is refused.
                    const size_t firstBit = position * 8 + bitStart, endBit = firstBit + bits;
                    const bool fits = endBit <= kDataArrayBytes * 8;
                    // The bytes around the write: no write reaches further.
                    const size_t lo = position - std::min<size_t>(position, 2);
                    const size_t hi = std::min(kDataArrayBytes, position + 10);
                    // Full size, so it can be indexed by byte number, though only [lo, hi) is
                    // filled.
                    std::vector<uint64_t> before(kDataArrayBytes);
                    for (size_t i = lo; i < hi; ++i)
                        before[i] = a.Stamp(i);
                    const uint64_t nowBefore = a.Now();
                    const WriteResult r = a.Write_Bits(position, bitStart, bits, value);
                    SCOPED_TRACE(testing::Message() << position << "/" << bitStart << "/" << bits);
                    ASSERT_EQ(r.ok, fits);
                    if (!fits) {
                        // The model is left untouched too, so the next iteration still compares
                        // like with like.
                        EXPECT_EQ(a.Now(), nowBefore);
                        continue;
                    }
                    // after is the model itself, advanced in place, while was keeps a copy of the
                    // window from before this write.
                    Model& after = m;
                    const Model was = {std::vector<uint8_t>(m.bytes.begin() + lo, m.bytes.begin() + hi),
                                       std::vector<bool>(m.written.begin() + lo, m.written.begin() + hi)};
                    for (size_t b = firstBit; b < endBit; ++b) {
                        // Array bit b is bit b % 8 of byte b / 8, and it takes value bit b -
                        // firstBit: least significant first.
                        const uint8_t bit = uint8_t(1u << (b % 8));
                        after.bytes[b / 8] = (value >> (b - firstBit)) & 1 ? after.bytes[b / 8] | bit
                                                                            : after.bytes[b / 8] & ~bit;
                    }
                    bool changed = false;
                    for (size_t i = lo; i < hi; ++i) {
                        // The write touches the bytes from firstBit / 8 to (endBit - 1) / 8, both
                        // included.
                        const bool touched = i >= firstBit / 8 && i <= (endBit - 1) / 8;
                        const bool stamped = touched && (after.bytes[i] != was.bytes[i - lo] || !was.written[i - lo]);
                        after.written[i] = after.written[i] || touched;
                        changed = changed || stamped;
                        ASSERT_EQ(a.At(i), after.bytes[i]) << "byte " << i;
                        // Read after the write, so a stamped byte must carry the counter's new
                        // value and every other byte its old stamp.
                        ASSERT_EQ(a.Stamp(i), stamped ? a.Now() : before[i]) << "stamp of byte " << i;
                    }
                    EXPECT_EQ(r.changed, changed);
                    EXPECT_EQ(r.first, position);
                    // Example: position 700, bitStart 7 and 2 bits give bits 5607 and 5608, so
                    // (5608) / 8 + 1 = 702.
                    EXPECT_EQ(r.end, (endBit - 1) / 8 + 1);
                    // Each accepted write advances the counter by exactly one.
                    EXPECT_EQ(a.Now(), nowBefore + 1);
                }
}
