/*
 * Tests the text form of device values both ways: Render_Payload writes a value's bytes as text
 * into a template, Match_Template takes the value text back out of a message, and Parse_Value
 * stores text into a fixed-size byte buffer. The round-trip tests feed rendered text straight to
 * Parse_Value, so both directions must agree on number formats and Base64.
 */
#include "runtime/Payload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace fabrello::runtime;

namespace {

// Lists bytes as plain ints so cases can be written like 0xFF without casts; each is narrowed to a
// byte.
std::vector<uint8_t> bytesOf(std::initializer_list<int> v)
{
    std::vector<uint8_t> b;
    for (int x : v)
        b.push_back(uint8_t(x));
    return b;
}

// Copies a float's or double's in-memory bytes; the byte count, 4 or 8, is what picks the float
// width when rendering or parsing.
template <typename F>
std::vector<uint8_t> ieee(F v)
{
    std::vector<uint8_t> b(sizeof(F));
    std::memcpy(b.data(), &v, sizeof(F));
    return b;
}

std::string render(ValueType t, const std::vector<uint8_t>& b, std::string_view templ = "$VALUE$")
{
    std::string out;
    Render_Payload(templ, t, b, out);
    return out;
}

} // namespace

// Int bytes are unsigned little-endian at any length, so {0x34, 0x12} is 0x1234 = 4660 and {1, 0,
// 0} is 1. Strings end at the first zero byte or at the buffer's end. Base64 of {0, 1, 2} splits
// into 000000 000000 000100 000010, giving AAEC.
TEST(Payload, RendersEachTypeAsTheDeviceDoes)
{
    struct Case {
        ValueType type;
        std::vector<uint8_t> bytes;
        std::string text;
    } cases[] = {
        {ValueType::Int, bytesOf({0x55}), "85"},
        {ValueType::Int, bytesOf({0x34, 0x12}), "4660"},
        {ValueType::Int, bytesOf({0xFF, 0xFF, 0xFF, 0xFF}), "4294967295"}, // unsigned, never -1
        {ValueType::Int, bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "18446744073709551615"},
        {ValueType::Int, bytesOf({1, 0, 0}), "1"},
        {ValueType::Float, ieee(21.5f), "21.5"},
        {ValueType::Float, ieee(0.1f), "0.1"},          // shortest float text, not 0.100000001
        {ValueType::Float, ieee(0.1), "0.1"},
        {ValueType::Float, ieee(-3.0e-7), "-3e-07"},
        {ValueType::Float, ieee(1.0 / 3.0), "0.3333333333333333"},
        {ValueType::String, bytesOf({'o', 'n', 0, 'x'}), "on"}, // up to the first 0 byte
        {ValueType::String, bytesOf({'a', 'b', 'c'}), "abc"},
        {ValueType::String, bytesOf({0, 'a'}), ""},
        {ValueType::Base64, bytesOf({0, 1, 2}), "AAEC"},
        {ValueType::Base64, bytesOf({0xFF}), "/w=="},
        {ValueType::Base64, bytesOf({'h', 'i', 0, 0}), "aGkAAA=="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render(c.type, c.bytes), c.text) << c.text;
}

// Render then parse must restore the exact bytes, so subnormals such as 5e-324 and 1e-45f and the
// sign of -0.0 must survive; the buffer size, 8 or 4, selects double or float parsing.
TEST(Payload, FloatTextReadsBackToTheSameValue)
{
    for (double d : {1e300, 5e-324, 123456.789, -0.0, 2.0 / 3.0}) {
        std::vector<uint8_t> back(8);
        ASSERT_EQ(Parse_Value(ValueType::Float, render(ValueType::Float, ieee(d)), back), ParseStatus::Ok);
        EXPECT_EQ(back, ieee(d)) << d;
    }
    for (float f : {3.4e38f, 1e-45f, 16777217.0f, 0.3f}) {
        std::vector<uint8_t> back(4);
        ASSERT_EQ(Parse_Value(ValueType::Float, render(ValueType::Float, ieee(f)), back), ParseStatus::Ok);
        EXPECT_EQ(back, ieee(f)) << f;
    }
}

// Every complete keyword is replaced; the unterminated "$VALUE" and templates without the keyword
// pass through unchanged.
TEST(Payload, TemplateReplacesEveryKeyword)
{
    EXPECT_EQ(render(ValueType::Int, bytesOf({7}), "{\"raw\":$VALUE$}"), "{\"raw\":7}");
    EXPECT_EQ(render(ValueType::Int, bytesOf({7}), "$VALUE$/$VALUE$"), "7/7");
    EXPECT_EQ(render(ValueType::Int, bytesOf({7}), "no keyword"), "no keyword");
    EXPECT_EQ(render(ValueType::Int, bytesOf({7}), ""), "");
    EXPECT_EQ(render(ValueType::Int, bytesOf({7}), "$VALUE"), "$VALUE");
}

// No value comes back when the text around the keyword differs in any character or letter case, or
// when the message ends early. With the keyword twice, both places must hold the same text, so
// "55;5" fails, and a template without the keyword never matches.
TEST(Payload, MatchesTheLiteralTextAroundTheKeyword)
{
    struct Case {
        const char* templ;
        const char* message;
        const char* value; // nullptr: no match
    } cases[] = {
        {"$VALUE$", "42", "42"},
        {"$VALUE$", "", ""},
        {"{\"set\":$VALUE$}", "{\"set\":21}", "21"},
        {"{\"set\":$VALUE$}", "{\"set\":21", nullptr},
        {"{\"set\":$VALUE$}", "{\"SET\":21}", nullptr},
        {"T=$VALUE$ C", "T=-4 C", "-4"},
        {"$VALUE$;$VALUE$", "5;5", "5"},
        {"$VALUE$;$VALUE$", "5;6", nullptr},   // both places hold the same value
        {"$VALUE$;$VALUE$", "55;5", nullptr},
        {"a$VALUE$b", "ab", ""},
        {"a$VALUE$b", "a", nullptr},
        {"no keyword", "no keyword", nullptr}, // nothing to take a value from
    };
    for (const auto& c : cases) {
        const auto v = Match_Template(c.templ, c.message);
        if (c.value) {
            ASSERT_TRUE(v) << c.templ << " / " << c.message;
            EXPECT_EQ(*v, c.value) << c.templ << " / " << c.message;
        } else {
            EXPECT_FALSE(v) << c.templ << " / " << c.message;
        }
    }
}

// For an n-byte Int the accepted range is -2^(8n-1) to 2^(8n)-1, so one byte takes -128 to 255 and
// both -1 and 255 store 0xFF. Spaces around the number and a leading '+' are allowed; hex and
// decimals are not. Short strings are zero-padded, while a string too long, or Base64 decoding to
// fewer bytes than the buffer, is OutOfRange.
TEST(Payload, ParsesReceivedValuesIntoTheValueBytes)
{
    struct Case {
        ValueType type;
        size_t length;
        const char* text;
        ParseStatus status;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {ValueType::Int, 1, "255", ParseStatus::Ok, bytesOf({0xFF})},
        {ValueType::Int, 1, "256", ParseStatus::OutOfRange, {}},
        {ValueType::Int, 1, "-128", ParseStatus::Ok, bytesOf({0x80})},
        {ValueType::Int, 1, "-129", ParseStatus::OutOfRange, {}},
        {ValueType::Int, 1, "-1", ParseStatus::Ok, bytesOf({0xFF})},
        {ValueType::Int, 2, "4660", ParseStatus::Ok, bytesOf({0x34, 0x12})},
        {ValueType::Int, 2, " +7 ", ParseStatus::Ok, bytesOf({7, 0})},
        {ValueType::Int, 2, "-32768", ParseStatus::Ok, bytesOf({0x00, 0x80})},
        {ValueType::Int, 2, "65536", ParseStatus::OutOfRange, {}},
        {ValueType::Int, 8, "18446744073709551615", ParseStatus::Ok, bytesOf({255, 255, 255, 255, 255, 255, 255, 255})},
        {ValueType::Int, 8, "18446744073709551616", ParseStatus::OutOfRange, {}},
        {ValueType::Int, 8, "-9223372036854775808", ParseStatus::Ok, bytesOf({0, 0, 0, 0, 0, 0, 0, 0x80})},
        {ValueType::Int, 8, "-9223372036854775809", ParseStatus::OutOfRange, {}},
        {ValueType::Int, 1, "", ParseStatus::NotANumber, {}},
        {ValueType::Int, 1, "-", ParseStatus::NotANumber, {}},
        {ValueType::Int, 1, "12a", ParseStatus::NotANumber, {}},
        {ValueType::Int, 1, "1.5", ParseStatus::NotANumber, {}},
        {ValueType::Int, 1, "0x10", ParseStatus::NotANumber, {}},
        {ValueType::Float, 4, "21.5", ParseStatus::Ok, ieee(21.5f)},
        {ValueType::Float, 8, "-0.1", ParseStatus::Ok, ieee(-0.1)},
        {ValueType::Float, 4, "1e39", ParseStatus::OutOfRange, {}},
        {ValueType::Float, 4, "warm", ParseStatus::NotANumber, {}},
        {ValueType::String, 4, "on", ParseStatus::Ok, bytesOf({'o', 'n', 0, 0})},
        {ValueType::String, 2, "on", ParseStatus::Ok, bytesOf({'o', 'n'})},
        {ValueType::String, 2, "off", ParseStatus::OutOfRange, {}},
        {ValueType::Base64, 3, "AAEC", ParseStatus::Ok, bytesOf({0, 1, 2})},
        {ValueType::Base64, 1, "/w==", ParseStatus::Ok, bytesOf({0xFF})},
        {ValueType::Base64, 2, "/w==", ParseStatus::OutOfRange, {}},
        {ValueType::Base64, 3, "AA*C", ParseStatus::NotANumber, {}},
        {ValueType::Base64, 3, "AAE", ParseStatus::NotANumber, {}},
    };
    for (const auto& c : cases) {
        // Prefilled with 0xEE so that bytes the parser leaves unset, such as string padding, fail
        // the comparison; after a failed parse the bytes are not checked.
        std::vector<uint8_t> out(c.length, 0xEE);
        EXPECT_EQ(Parse_Value(c.type, c.text, out), c.status) << c.text;
        if (c.status == ParseStatus::Ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

// Lengths 0 to 9 cover the empty input and each remainder modulo 3, so every padding form is
// encoded and decoded.
TEST(Payload, Base64RoundTripsEveryLength)
{
    std::vector<uint8_t> b;
    for (int n = 0; n < 10; ++n) {
        const auto back = Base64_Decode(Base64_Encode(b));
        ASSERT_TRUE(back);
        EXPECT_EQ(std::vector<uint8_t>(back->begin(), back->end()), b);
        b.push_back(uint8_t(0xF0 + n));
    }
}
