// Small_Decimal is a fast path in front of the shared integer conversion: for
// every text it takes, it must give exactly what Int_From_Text gives, and it
// must leave every other kind of text to it.
#include "base/AttributeWalk.h"

#include "base/IntFromText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fabrello {
namespace {

TEST(SmallDecimal, TakesOnlyPlainShortDecimalsAndAgreesWithIntFromText)
{
    const struct {
        const char* what;
        std::string text;
        bool taken;
    } cases[] = {
        {"zero", "0", true},
        {"one digit", "7", true},
        {"typical position", "1440", true},
        {"leading zeros", "0012", true},
        {"nine digits", "999999999", true},
        {"ten digits", "1000000000", false},
        {"ten digits of leading zeros", "0000000001", false},
        {"largest int32", "2147483647", false},
        {"past int32", "2147483648", false},
        {"empty", "", false},
        {"minus sign", "-5", false},
        {"plus sign", "+5", false},
        {"leading blank", " 5", false},
        {"trailing blank", "5 ", false},
        {"leading tab", "\t5", false},
        {"dollar hex", "$1F", false},
        {"0x hex", "0x1F", false},
        {"x hex", "x1F", false},
        {"digits then a letter", "12a", false},
        {"decimal point", "1.5", false},
        {"non-ASCII digit", "\xD9\xA3", false},
        {"byte below '0'", "1/", false},
        {"byte above '9'", "1:", false},
    };
    for (const auto& c : cases) {
        int32_t small = -12345;
        const bool taken = Small_Decimal(c.text.c_str(), small);
        EXPECT_EQ(taken, c.taken) << c.what;
        if (taken)
            EXPECT_EQ(std::optional<int32_t>(small), Try_Int_From_Text(c.text)) << c.what;
        else
            EXPECT_EQ(small, -12345) << c.what << ": a refused text leaves the value alone";
    }
}

// Every text of up to three characters from an alphabet of the bytes that
// matter (digits, signs, blanks, hexadecimal markers and letters, the bytes
// next to '0' and '9', a non-ASCII byte): wherever the fast path answers, the
// full conversion answers the same.
TEST(SmallDecimal, AgreesWithIntFromTextOnEveryShortText)
{
    const std::string alphabet = std::string("0159+- \t$xXaF/:") + "\xC3";
    std::vector<std::string> texts{""};
    for (size_t length = 1, begin = 0; length <= 3; ++length) {
        const size_t end = texts.size();
        for (size_t i = begin; i < end; ++i)
            for (char c : alphabet)
                texts.push_back(texts[i] + c);
        begin = end;
    }
    int taken = 0;
    for (const std::string& text : texts) {
        int32_t small = 0;
        if (!Small_Decimal(text.c_str(), small))
            continue;
        ++taken;
        ASSERT_EQ(std::optional<int32_t>(small), Try_Int_From_Text(text)) << "\"" << text << "\"";
    }
    EXPECT_EQ(taken, 4 + 16 + 64); // the all-digit texts
    // And every length of digits the fast path accepts, at both ends of the range.
    for (int digits = 1; digits <= 9; ++digits) {
        for (char d : {'0', '9'}) {
            const std::string text(size_t(digits), d);
            int32_t small = 0;
            ASSERT_TRUE(Small_Decimal(text.c_str(), small)) << text;
            EXPECT_EQ(std::optional<int32_t>(small), Try_Int_From_Text(text)) << text;
        }
    }
}

} // namespace
} // namespace fabrello
