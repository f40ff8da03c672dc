#include "runtime/DataArray.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fabrello::runtime;

TEST(DataArray, WritesBitsLeastSignificantFirstAndKeepsTheOtherBits) {
    struct Case {
        size_t position;
        unsigned bitStart, bits;
        uint64_t value;
        std::vector<uint8_t> before, after; // bytes from 'position'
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
        a.Write_Bytes(c.position, c.before);
        const WriteResult r = a.Write_Bits(c.position, c.bitStart, c.bits, c.value);
        ASSERT_TRUE(r.ok) << c.position << "/" << c.bitStart << "/" << c.bits;
        EXPECT_EQ(r.first, c.position);
        EXPECT_EQ(r.end, c.end);
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(a.At(c.position + i), c.after[i]) << "byte " << i << " of case " << c.position << "/" << c.bitStart;
    }
}

TEST(DataArray, RefusesWritesPastTheEndAndWritesNothing) {
    DataArray a;
    EXPECT_FALSE(a.Write_Bits(1439, 1, 8, 0xFF).ok);
    EXPECT_FALSE(a.Write_Bits(1440, 0, 1, 1).ok);
    EXPECT_FALSE(a.Write_Bits(0, 0, 0, 1).ok);
    EXPECT_FALSE(a.Write_Bits(0, 0, 65, 1).ok);
    const uint8_t two[2] = {1, 2};
    EXPECT_FALSE(a.Write_Bytes(1439, two).ok);
    EXPECT_EQ(a.At(1439), 0);
    EXPECT_FALSE(a.Written(1439));
    EXPECT_EQ(a.Now(), 0u);
}

TEST(DataArray, AFirstWriteIsAChangeAndARepeatedValueIsNot) {
    DataArray a;
    const uint64_t start = a.Now();
    EXPECT_FALSE(a.All_Written(10, 12));
    EXPECT_TRUE(a.Write_Bits(10, 0, 8, 0).changed); // the value already there, but the first write
    EXPECT_TRUE(a.Changed_Since(10, 11, start));
    EXPECT_FALSE(a.All_Written(10, 12));
    EXPECT_TRUE(a.Write_Bits(11, 0, 8, 0).changed);
    EXPECT_TRUE(a.All_Written(10, 12));
    const uint64_t seen = a.Now();
    EXPECT_FALSE(a.Write_Bits(10, 0, 8, 0).changed);
    EXPECT_FALSE(a.Changed_Since(10, 12, seen));
    EXPECT_TRUE(a.Write_Bits(11, 3, 1, 1).changed);
    EXPECT_TRUE(a.Changed_Since(10, 12, seen));
    EXPECT_FALSE(a.Changed_Since(10, 11, seen));
}
