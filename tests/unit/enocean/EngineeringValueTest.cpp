// Engineering values of the shipped catalogue: raw telegram values of real
// profiles and what they mean, and the reading of the elements behind them.
#include "enocean/Catalog.h"
#include "enocean/EngineeringValue.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace fabrello::enocean;

namespace {

// Reads the shipped catalogue on the first call only. The lambda runs once to set the static
// pointer, and every later call in the test program hands out the same object without reading the
// file again.
const TCatalog_EnOcean& shipped()
{
    static TCatalog_EnOcean* c = [] {
        auto* cat = new TCatalog_EnOcean;
        cat->Read_Cat_EnOcean_XML(FABRELLO_SOURCE_DIR "/resources/CAT_EnOcean/eep.xml");
        return cat;
    }();
    return *c;
}

// Finds a case of the shipped catalogue by RORG, FUNC, TYPE and case number, and returns the first
// of its data fields whose FData equals data. A missing case or name gives nullptr, which the
// caller's ASSERT_TRUE turns into a failure.
const TDataField* field(int rorg, int func, int type, int caseNum, const std::string& data)
{
    const TCase* c = shipped().Get_CaseObj(rorg, func, type, caseNum);
    if (!c)
        return nullptr;
    for (const auto& f : c->List_DataField)
        if (f->FData == data)
            return f.get();
    return nullptr;
}

} // namespace

TEST(EngineeringValue, ShippedProfilesGiveTheValuesOfTheProfileTables)
{
    // One row per raw value. An expected nullopt or nullptr means the reading must have no number,
    // unit or text of that kind.
    struct Case {
        int rorg, func, type, caseNum;
        const char* data;
        uint64_t raw;
        std::optional<std::string> value; // formatted with the field's decimals
        const char* unit;
        const char* text;
    };
    // The three A5-02-05 rows fit a falling line from raw 0 at 40.0 to raw 255 at 0.0, so 85 gives
    // 40 × 170 / 255 ≈ 26.67, shown as 26.7 with one decimal. Humidity 125 out of 0 ... 250 gives
    // half of 100, 50.0, and Concentration 45 gives ten times that, 450.
    const Case cases[] = {
        {0xA5, 0x02, 0x05, 0, "Temperature", 85, "26.7", "\u00b0C", nullptr},
        {0xA5, 0x02, 0x05, 0, "Temperature", 255, "0.0", "\u00b0C", nullptr},
        {0xA5, 0x02, 0x05, 0, "Temperature", 0, "40.0", "\u00b0C", nullptr},
        {0xA5, 0x02, 0x01, 0, "Temperature", 128, "-20.1", "\u00b0C", nullptr},
        {0xA5, 0x02, 0x20, 0, "Temperature", 0, "41.20", "\u00b0C", nullptr},
        {0xA5, 0x04, 0x01, 0, "Humidity", 125, "50.0", "%", nullptr},
        {0xA5, 0x04, 0x01, 0, "Humidity", 251, std::nullopt, nullptr, nullptr}, // outside 0 ... 250
        {0xA5, 0x04, 0x01, 0, "Temperature", 100, "16.0", "\u00b0C", nullptr},
        {0xA5, 0x06, 0x01, 0, "Illumination 1", 128, "30416", "lx", nullptr},
        {0xA5, 0x07, 0x01, 0, "Supply voltage (OPTIONAL)", 200, "4.00", "V", nullptr},
        {0xA5, 0x07, 0x01, 0, "PIR Status", 200, std::nullopt, nullptr, "PIR on"},
        {0xA5, 0x07, 0x01, 0, "PIR Status", 127, std::nullopt, nullptr, "PIR off"},
        {0xA5, 0x09, 0x04, 0, "Concentration", 45, "450", "ppm", nullptr},
        {0xA5, 0x10, 0x05, 0, "Temperature", 128, "19.9", "\u00b0C", nullptr},
        {0xF6, 0x02, 0x01, 0, "Rocker 1st action", 1, std::nullopt, nullptr,
         "Button A0 (switch light off, dim light up, move blind open)"},
        {0xF6, 0x10, 0x00, 0, "Window handle", 0xE0, std::nullopt, nullptr, "handle left or right (window open)"},
        {0xF6, 0x10, 0x00, 0, "Window handle", 0xF0, std::nullopt, nullptr, "handle down (window closed)"},
        {0xF6, 0x10, 0x00, 0, "Window handle", 0xD0, std::nullopt, nullptr, "handle up (window tilted)"},
        {0xD5, 0x00, 0x01, 0, "Contact", 1, std::nullopt, nullptr, "closed"},
        {0xD2, 0x01, 0x00, 3, "Output value", 100, std::nullopt, nullptr, "Output value 1% to 100% or ON"},
        {0xD2, 0x05, 0x00, 3, "Position", 127, std::nullopt, nullptr, nullptr}, // "position unknown": no value
    };
    for (const Case& c : cases) {
        // The rows share one loop, so the trace names field and raw value in each failure.
        SCOPED_TRACE(std::string(c.data) + " = " + std::to_string(c.raw));
        const TDataField* f = field(c.rorg, c.func, c.type, c.caseNum, c.data);
        ASSERT_TRUE(f);
        const EngineeringValue v = Engineering_Value(*f, c.raw);
        EXPECT_EQ(v.Has_Value, c.value.has_value());
        if (c.value) {
            // Compared as text with the field's own decimals, so A5-02-20 must give 41.20 rather
            // than 41.2, and no float rounding enters the check.
            EXPECT_EQ(Format_Engineering(v.Value, v.Decimals), *c.value);
        }
        // An absent unit and an expected nullptr both become "-", so one comparison checks
        // presence and content together; the same holds for the text below.
        EXPECT_EQ(v.Unit ? *v.Unit : std::string("-"), c.unit ? std::string(c.unit) : std::string("-"));
        EXPECT_EQ(v.Text ? *v.Text : std::string("-"), c.text ? std::string(c.text) : std::string("-"));
    }
}

TEST(EngineeringValue, FaultyElementsLeaveTheFieldAsItWas)
{
    fabrello::test::TempDir dir;
    // The single field holds a range whose max is not a number and a unit with a child element
    // inside it. Its enum has one item "0..x" that is no valid range and one written as a bit
    // pattern, and the reader must handle each of these on its own.
    fabrello::test::Write_All(dir / "eep.xml",
        "<profile><rorg><number>0xA5</number><func><number>2</number><type><number>5</number><case>"
        "<datafield><data>Temperature</data><bitoffs>16</bitoffs><bitsize>8</bitsize>"
        "<range><min>255</min><max>zero</max></range><scale><min>0</min><max>40</max></scale>"
        "<unit>C<b/></unit><enum><item><value>0..x</value><description>bad</description></item>"
        "<item><value>0b1X</value><description>pattern</description></item></enum></datafield>"
        "</case></type></func></rorg></profile>");
    TCatalog_EnOcean c;
    ASSERT_TRUE(c.Read_Cat_EnOcean_XML((dir / "eep.xml").string()));
    const TCase* cs = c.Get_CaseObj(0xA5, 2, 5, 0);
    ASSERT_TRUE(cs);
    ASSERT_EQ(cs->List_DataField.size(), 1u);
    const TDataField& f = *cs->List_DataField[0];
    // The summary line is still built from name, bit offset and bit size, which all read well.
    EXPECT_EQ(cs->DataField_SL[0], "Temperature : 16, 8");
    // The unreadable max drops the whole range, while the scale, read on its own, stays.
    EXPECT_FALSE(f.FRange.Present);
    EXPECT_TRUE(f.FScale.Present);
    EXPECT_EQ(f.FUnit, "");
    ASSERT_EQ(f.FEnum.size(), 1u); // the range "0..x" is left out
    // In 0b1X the X bit is free and the 1 bit fixed, so Mask keeps only bit 1 (2), and First holds
    // the value that bit must have (2).
    EXPECT_EQ(f.FEnum[0].Mask, 2u);
    EXPECT_EQ(f.FEnum[0].First, 2u);
    // Raw 3 masked with 2 gives 2, equal to First, so the pattern item names the value. With no
    // range there is no number, even though the scale was read.
    const EngineeringValue v = Engineering_Value(f, 3);
    EXPECT_FALSE(v.Has_Value);
    ASSERT_TRUE(v.Text);
    EXPECT_EQ(*v.Text, "pattern");
}
