// The text encodings: UTF-8 <-> UTF-16, Windows-1252, and the decoding of
// text files by their byte-order mark. Each table row is one input with the
// exact result.
#include "base/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace fabrello {
namespace {

// UTF-16 code units as little- or big-endian bytes.
std::string utf16Bytes(std::u16string_view units, bool bigEndian)
{
    // Each unit becomes two bytes, high byte first for big-endian. For example, U+20AC is
    // "\x20\xAC" big-endian and "\xAC\x20" little-endian.
    std::string out;
    for (char16_t u : units) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

TEST(Text, Utf8AndUtf16BothWays)
{
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"empty", "", u""},
        {"ASCII", "Abc 1", u"Abc 1"},
        {"two-byte", "Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00FC\u00DFe"},
        {"three-byte", "\xE2\x82\xAC 5", u"\u20AC 5"},
        {"four-byte is a surrogate pair", "a\xF0\x9F\x98\x80z", u"a\xD83D\xDE00z"},
        {"U+FFFF", "\xEF\xBF\xBF", u"\xFFFF"},
        {"NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    // Both directions are checked per case, so the two conversions undo each other on valid input.
    // The embedded NUL shows that lengths come from the strings, not from a terminator.
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8_To_Utf16(c.utf8), c.utf16) << c.what;
        EXPECT_EQ(Utf16_To_Utf8(c.utf16), c.utf8) << c.what;
    }
}

TEST(Text, InvalidSequencesBecomeReplacementCharacters)
{
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16; // what Utf8_To_Utf16 makes of it
    } fromUtf8[] = {
        {"lone continuation byte", "a\x80z", u"a\xFFFDz"},
        {"lead byte without its continuation", "a\xC3z", u"a\xFFFDz"},
        {"sequence cut at the end", "a\xE2\x82", u"a\xFFFD\xFFFD"},
        {"byte that never starts a sequence", "\xFF", u"\xFFFD"},
        {"Windows-1252 text read as UTF-8", "Gr\xFC\xDF" "e", u"Gr\xFFFD\xFFFD" "e"},
    };
    for (const auto& c : fromUtf8)
        EXPECT_EQ(Utf8_To_Utf16(c.utf8), c.utf16) << c.what;

    const struct {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } fromUtf16[] = {
        {"lone high surrogate", u"a\xD83Dz", "a" + fffd + "z"},
        {"lone low surrogate", u"a\xDE00z", "a" + fffd + "z"},
        {"high surrogate at the end", u"a\xD83D", "a" + fffd},
        {"pair in the wrong order", u"\xDE00\xD83D", fffd + fffd},
    };
    for (const auto& c : fromUtf16)
        EXPECT_EQ(Utf16_To_Utf8(c.utf16), c.utf8) << c.what;
}

TEST(Text, Utf16LeftCountsCodeUnitsAndNeverSplitsAPair)
{
    const std::string text = "a\xC3\xBC\xF0\x9F\x98\x80z"; // a, u-umlaut, one pair, z: 5 units
    const struct {
        size_t count;
        std::string left;
    } cases[] = {
        {0, ""}, {1, "a"}, {2, "a\xC3\xBC"}, {3, "a\xC3\xBC"}, {4, "a\xC3\xBC\xF0\x9F\x98\x80"},
        {5, text}, {99, text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16_Left(text, c.count), c.left) << c.count;
}

TEST(Text, Windows1252BothWays)
{
    const struct {
        const char* what;
        std::string cp1252;
        std::string utf8;
    } cases[] = {
        {"ASCII", "Temp;1\r\n", "Temp;1\r\n"},
        {"Latin-1 range", "Gr\xFC\xDF" "e \xB0" "C", "Gr\xC3\xBC\xC3\x9F" "e \xC2\xB0" "C"},
        {"euro sign", "\x80", "\xE2\x82\xAC"},
        {"the 0x80-0x9F specials", "\x8A\x9A\x9F\x99\x85", "\xC5\xA0\xC5\xA1\xC5\xB8\xE2\x84\xA2\xE2\x80\xA6"},
        {"no-break space and y-diaeresis", "\xA0\xFF", "\xC2\xA0\xC3\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252_To_Utf8(c.cp1252), c.utf8) << c.what;
        EXPECT_EQ(Utf8_To_Cp1252(c.utf8), c.cp1252) << c.what;
    }
    // The five bytes the code page leaves unassigned keep their value as a
    // C1 control character.
    EXPECT_EQ(Cp1252_To_Utf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    // Characters outside the code page, and invalid UTF-8, become '?' one each.
    EXPECT_EQ(Utf8_To_Cp1252("\xE2\x86\x92 \xF0\x9F\x98\x80 \xC2\x81"), "? ? ?");
    // The lead byte "\xC3" with no continuation gives one '?', and the 'z' after it is kept.
    EXPECT_EQ(Utf8_To_Cp1252("a\xC3z"), "a?z");
}

TEST(Text, TextFilesDecodedByTheirByteOrderMark)
{
    // The same text as UTF-16 units and as UTF-8, including a four-byte character, so the UTF-16
    // cases must join the surrogate pair.
    const std::u16string units = u"STR 1 = Gr\u00FC\u00DFe \u20AC \U0001F600";
    const std::string utf8 = "STR 1 = Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80";
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8, utf8},
        {"UTF-16 LE with mark", "\xFF\xFE" + utf16Bytes(units, false), utf8},
        {"UTF-16 BE with mark", "\xFE\xFF" + utf16Bytes(units, true), utf8},
        {"UTF-16 LE with an odd last byte", "\xFF\xFE" + utf16Bytes(u"ab", false) + "c", "ab"},
        {"only a UTF-8 mark", "\xEF\xBB\xBF", ""},
        {"only a UTF-16 mark", "\xFF\xFE", ""},
        {"no mark: Windows-1252", "Gr\xFC\xDF" "e \x80", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
        {"no mark: UTF-8 bytes read as Windows-1252", "\xC3\xBC", "\xC3\x83\xC2\xBC"},
        {"half a UTF-8 mark is Windows-1252", "\xEF\xBB", "\xC3\xAF\xC2\xBB"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode_Text_File(c.bytes), c.text) << c.what;
}

TEST(Text, TrimCaseAndHexHelpers)
{
    // Bytes up to 32, including 0x01 and 0x1F, are removed from both ends, and inner blanks stay.
    EXPECT_EQ(Trim(" \t\r\n\x01 a b \x1F "), "a b");
    EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x"); // bytes above 32 are kept
    EXPECT_EQ(Trim("   "), "");

    EXPECT_TRUE(Equal_Ignore_Ascii_Case("Ab_1", "aB_1"));
    EXPECT_FALSE(Equal_Ignore_Ascii_Case("\xC3\x9C", "\xC3\xBC")); // only ASCII letters fold
    EXPECT_FALSE(Equal_Ignore_Ascii_Case("ab", "abc"));
    EXPECT_TRUE(Ends_With_Ignore_Ascii_Case("objects.CsV", ".csv"));
    EXPECT_FALSE(Ends_With_Ignore_Ascii_Case("csv", ".csv"));
    EXPECT_EQ(Upper_Ascii("ab\xC3\xBCz9"), "AB\xC3\xBCZ9");

    const struct {
        int64_t value;
        const char* text;
    } hex[] = {{0, "0x00"}, {5, "0x05"}, {0xA5, "0xA5"}, {0x1FF, "0x1FF"}, {-1, "0xFFFFFFFF"},
               {INT32_MIN, "0x80000000"}};
    for (const auto& h : hex)
        EXPECT_EQ(Hex_Display(h.value), h.text) << h.value;
}

} // namespace
} // namespace fabrello

// This test sits outside the namespaces, so it names fabrello::Quoted_One_Line in full.
TEST(Text, QuotedOneLineEscapesWhatWouldBreakTheLine)
{
    using namespace std::string_literals;
    // The output is wrapped in double quotes, and backslash, quote, CR, LF, tab and NUL become
    // backslash escapes, while UTF-8 bytes pass unchanged. The s suffix keeps the embedded NUL,
    // which a plain literal would end the string at.
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"plain text", "\"plain text\""},
        {"a\\b", "\"a\\\\b\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"one\r\ntwo\tthree", "\"one\\r\\ntwo\\tthree\""},
        {"nul\0here"s, "\"nul\\0here\""},
        {"Gr\xC3\xBC\xC3\x9F" "e", "\"Gr\xC3\xBC\xC3\x9F" "e\""},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(fabrello::Quoted_One_Line(in), want) << in;
}
