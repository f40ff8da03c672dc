/*
 * Checks the shared text-to-integer conversion against tables: decimal and hexadecimal with 0x, x,
 * X or $ markers, signs, leading blanks and the limits of each width, with any text that is not a
 * whole number giving back the caller's default.
 */
#include "base/IntFromText.h"

#include <gtest/gtest.h>

using namespace fabrello;

TEST(IntFromText, ConvertsByTheSharedRules)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Hexadecimal takes the full 32-bit pattern, so 0xFFFFFFFF gives -1 and $80000000 gives
    // INT32_MIN. Decimal 2147483648 is out of range and gets the default 7.
    const Case cases[] = {
        {"246", 246},       {"  246", 246},      {"0xF6", 246},     {"$F6", 246},
        {"xf6", 246},       {"X0F6", 246},       {"0XF6", 246},     {"  0xF6", 246},
        {"-12", -12},       {"+12", 12},         {"-$10", -16},     {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},              {"0xFFFFFFFF", -1}, {"$80000000", INT32_MIN},
        {"0x000000000001", 1},
        // Not numbers: the default (7) applies.
        {"F6", 7},          {"246 ", 7},         {"", 7},           {" ", 7},
        {"0x", 7},          {"$", 7},            {"-", 7},          {"2147483648", 7},
        {"-2147483649", 7}, {"0x100000000", 7},  {"1.5", 7},        {"12a", 7},
        {"0x 1", 7},        {"\t1", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Int_From_Text(c.text, 7), c.expected) << "text: '" << c.text << "'";
}

TEST(IntFromText, SixtyFourBitTwinWidensTheRange)
{
    EXPECT_EQ(Int64_From_Text("4294967296", -1), 4294967296LL);
    EXPECT_EQ(Int64_From_Text("0xFFFFFFFF", -1), 4294967295LL);
    EXPECT_EQ(Int64_From_Text("0x1FFFFFFFF", -1), 8589934591LL);
    EXPECT_EQ(Int64_From_Text("$FFFFFFFFFFFFFFFF", 0), -1);
    EXPECT_EQ(Int64_From_Text("9223372036854775807", 0), INT64_MAX);
    // Overflow returns the default, in decimal one past INT64_MAX and in hexadecimal seventeen
    // digits.
    EXPECT_EQ(Int64_From_Text("9223372036854775808", -1), -1);
    EXPECT_EQ(Int64_From_Text("0x10000000000000000", -1), -1);
    EXPECT_EQ(Int64_From_Text("abc", -1), -1);
}
