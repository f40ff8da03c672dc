/*
 * Runs the topic-table checks against a table of cases. Each case starts from two publish rows and
 * two subscribe rows that pass every rule, applies one edit, and then expects one of two results:
 * no dialog at all, or exactly one Error dialog with an Ok button whose text matches exactly. The
 * same tables then go to Find_Topic_Failure, which must report that same text along with the table
 * and row it names. Further tests cover the position limit taken from an array size, and the rule
 * that dollar signs in a template must pair up.
 */
#include "mqtt/TopicCheck.h"
#include "mqtt/TopicTemplate.h"

#include <gtest/gtest.h>

#include <functional>

namespace fabrello::mqtt {
namespace {

// Built on first call and shared by every test in this file, so the default messages are loaded
// only once.
const shell::MessageTable& messages()
{
    static shell::MessageTable m = [] {
        shell::MessageTable t;
        t.Load_Default_Messages();
        return t;
    }();
    return m;
}

// A publish row that passes every rule.
void goodPub(TopicTables& t, int r)
{
    t.pub.setCell(r, pub::Topic, "p" + std::to_string(r));
    t.pub.setCell(r, pub::DataType, "Int");
    // Dimension 2 meets the Int rule (1, 2, 4 or 8), and position 0 is the lowest value accepted.
    t.pub.setCell(r, pub::Dimension, "2");
    t.pub.setCell(r, pub::Position, "0");
    t.pub.setCell(r, pub::Template, "$VALUE$");
    t.pub.setCell(r, pub::OnTimer, "N");
}

// A subscribe row that passes: Float needs dimension 4 or 8, and 1439 is the highest position
// accepted.
void goodSub(TopicTables& t, int r)
{
    t.sub.setCell(r, sub::Topic, "s" + std::to_string(r));
    t.sub.setCell(r, sub::DataType, "Float");
    t.sub.setCell(r, sub::Dimension, "4");
    t.sub.setCell(r, sub::Position, "1439");
}

// One scenario. The name is streamed into every failure so a broken case can be identified inside
// the single loop.
struct Case {
    const char* name;
    std::function<void(TopicTables&)> edit; // applied to tables with good rows 1-2 in each
    std::string expected;                   // empty: passes
};

// The row number is followed directly by the prefix, with no blank, so row 1 reads "Error row 1!!
// [MQTT Publish] ...".
const std::string P = "!! [MQTT Publish] ";
const std::string S = "!! [MQTT Subscribe] ";

std::vector<Case> cases()
{
    // pubCell and subCell capture their arguments by value because the returned edits run after
    // cases() has returned. both chains two edits, so a case can change, for example, the type and
    // the dimension of one row together.
    auto pubCell = [](int r, int c, std::string v) {
        return [=](TopicTables& t) { t.pub.setCell(r, c, v); };
    };
    auto subCell = [](int r, int c, std::string v) {
        return [=](TopicTables& t) { t.sub.setCell(r, c, v); };
    };
    auto both = [](std::function<void(TopicTables&)> a, std::function<void(TopicTables&)> b) {
        return [=](TopicTables& t) { a(t); b(t); };
    };
    // The cases pin down several rules. The type is trimmed and upper-cased before comparison, but
    // a dimension of "2 " is not read as a number. "$4" reads as 4. An empty dimension fails
    // "major of 0". 999999999 is the highest accepted Time. Only the first failing rule of a row
    // is reported. Publish rows are checked before subscribe rows. Checking stops at the first
    // empty topic, so row 3 ("bad", nothing else filled) is never seen.
    return {
        {"all good", [](TopicTables&) {}, ""},
        {"type empty", pubCell(1, pub::DataType, " "), "Error row 1" + P + "Data Type must be selected"},
        {"int dimension 3", pubCell(1, pub::Dimension, "3"),
         "Error row 1" + P + "Dimension must be equal to 1 or 2 or 4 or 8"},
        {"int dimension 8", pubCell(1, pub::Dimension, "8"), ""},
        {"type compared trimmed and upper-cased", both(pubCell(2, pub::DataType, " int "), pubCell(2, pub::Dimension, "3")),
         "Error row 2" + P + "Dimension must be equal to 1 or 2 or 4 or 8"},
        {"float dimension 2", both(pubCell(1, pub::DataType, "Float"), pubCell(1, pub::Dimension, "2")),
         "Error row 1" + P + "Dimension must be equal to 4 or 8"},
        {"string dimension 100", both(pubCell(1, pub::DataType, "String"), pubCell(1, pub::Dimension, "100")), ""},
        {"other type dimension 0", both(pubCell(1, pub::DataType, "Whatever"), pubCell(1, pub::Dimension, "0")),
         "Error row 1" + P + "Dimension must be major of 0"},
        {"empty dimension reads -1", both(pubCell(1, pub::DataType, "Base64"), pubCell(1, pub::Dimension, "")),
         "Error row 1" + P + "Dimension must be major of 0"},
        {"dimension with trailing blank is no number", pubCell(1, pub::Dimension, "2 "),
         "Error row 1" + P + "Dimension must be equal to 1 or 2 or 4 or 8"},
        {"hex dimension", pubCell(1, pub::Dimension, "$4"), ""},
        {"position 1439", pubCell(1, pub::Position, "1439"), ""},
        {"position 1440", pubCell(1, pub::Position, "1440"),
         "Error row 1" + P + "Position must be beetween 0 and 1439"},
        {"position -1", pubCell(1, pub::Position, "-1"),
         "Error row 1" + P + "Position must be beetween 0 and 1439"},
        {"position empty", pubCell(1, pub::Position, ""),
         "Error row 1" + P + "Position must be beetween 0 and 1439"},
        {"template single $", pubCell(1, pub::Template, "$VALUE"),
         "Error row 1" + P + "Template not Correct, Check the Keywords"},
        {"template empty", pubCell(1, pub::Template, ""), ""},
        {"no timer, empty time", pubCell(1, pub::Time, ""), ""},
        {"timer, time 0", both(pubCell(1, pub::OnTimer, "Y"), pubCell(1, pub::Time, "0")),
         "Error row 1" + P + "Time(ms) must be between 1 and 1000000000"},
        {"timer, time 1000000000", both(pubCell(1, pub::OnTimer, " y "), pubCell(1, pub::Time, "1000000000")),
         "Error row 1" + P + "Time(ms) must be between 1 and 1000000000"},
        {"timer, time 999999999", both(pubCell(1, pub::OnTimer, "Y"), pubCell(1, pub::Time, "999999999")), ""},
        {"first failing rule only", both(pubCell(1, pub::DataType, ""), pubCell(1, pub::Position, "9999")),
         "Error row 1" + P + "Data Type must be selected"},
        {"publish error wins over an earlier-row subscribe error",
         both(pubCell(2, pub::Position, "x"), subCell(1, sub::DataType, "")),
         "Error row 2" + P + "Position must be beetween 0 and 1439"},
        {"rows after the first empty topic are not checked",
         both(pubCell(2, pub::Topic, ""), pubCell(3, pub::Topic, "bad")), ""},
        {"sub type empty", subCell(2, sub::DataType, ""), "Error row 2" + S + "Data Type must be selected"},
        {"sub int dimension", both(subCell(1, sub::DataType, "Int"), subCell(1, sub::Dimension, "5")),
         "Error row 1" + S + "Dimension must be equal to 1 or 2 or 4 or 8"},
        {"sub float dimension", subCell(1, sub::Dimension, "1"),
         "Error row 1" + S + "Dimension must be equal to 4 or 8"},
        {"sub other dimension", both(subCell(1, sub::DataType, "String"), subCell(1, sub::Dimension, "-3")),
         "Error row 1" + S + "Dimension must be major of 0"},
        {"sub position", subCell(1, sub::Position, "1440"),
         "Error row 1" + S + "Position must be beetween 0 and 1439"},
        {"sub template", subCell(1, sub::Template, " $$$ "),
         "Error row 1" + S + "Template not Correct, Check the Keywords"},
        {"sub hidden columns unchecked", both(subCell(1, sub::Port, "x"), subCell(1, sub::EthType, "??")), ""},
    };
}

TEST(TopicCheck, EveryRuleInOrderWithItsExactMessage)
{
    for (const Case& c : cases()) {
        // Fresh tables for each case, so an edit from one case never leaks into the next.
        TopicTables t;
        goodPub(t, 1);
        goodPub(t, 2);
        goodSub(t, 1);
        goodSub(t, 2);
        c.edit(t);
        RecordingPrompter p;
        // Controllo_dati returns true only when nothing failed; the prompter records every box it
        // was asked to show.
        const bool ok = Controllo_dati(t, messages(), p);
        EXPECT_EQ(ok, c.expected.empty()) << c.name;
        if (c.expected.empty()) {
            EXPECT_TRUE(p.shown.empty()) << c.name;
        } else {
            // ASSERT stops this iteration before shown[0] is read on an empty list.
            ASSERT_EQ(p.shown.size(), 1u) << c.name;
            EXPECT_EQ(p.shown[0].text, c.expected) << c.name;
            EXPECT_EQ(p.shown[0].kind, BoxKind::Error) << c.name;
            EXPECT_EQ(p.shown[0].buttons, BoxButtons::Ok) << c.name;
        }
        // The place reported for the dialog is the table and row the text names.
        const auto failure = Find_Topic_Failure(t, messages());
        ASSERT_EQ(failure.has_value(), !c.expected.empty()) << c.name;
        if (failure) {
            EXPECT_EQ(failure->text, c.expected) << c.name;
            EXPECT_EQ(failure->publish, c.expected.find("[MQTT Publish]") != std::string::npos) << c.name;
            // The first 11 characters are "Error row " plus one digit, which is enough because
            // every case fails on row 1 or 2.
            EXPECT_EQ("Error row " + std::to_string(failure->row), c.expected.substr(0, 11)) << c.name;
        }
    }
}

// With 100 as the third argument, position 100 is refused and the message names 99 as the upper
// bound, one below that size.
TEST(TopicCheck, ArraySizeSetsThePositionLimitAndItsMessage)
{
    TopicTables t;
    goodPub(t, 1);
    t.pub.setCell(1, pub::Position, "100");
    EXPECT_EQ(Topic_Check_Failure(t, messages(), 100, 1440),
              "Error row 1!! [MQTT Publish] Position must be beetween 0 and 99");
}

// In these cases each text with an odd number of dollar signs is an error: "$VALUE", "$$$" and
// "costs 5$". Texts with an even number, zero included, pass, and line breaks do not matter.
TEST(TopicTemplate, DollarSignsMustPairUp)
{
    const struct {
        const char* text;
        bool error;
    } cases[] = {
        {"$VALUE$", false}, {"$VALUE", true},          {"", false},
        {"$VALUE$ and $VALUE$", false}, {"$$$", true}, {"costs 5$", true},
        {"a\r\nb", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Error_In_Topic_Template(c.text), c.error) << c.text;
    // The build's own keyword list is empty.
    EXPECT_TRUE(Topic_Keywords().keywords.empty());
    EXPECT_TRUE(Topic_Keywords().descriptions.empty());
    // The editor shows the one keyword of the build instead of an empty list.
    const TopicKeywords shown = Template_Editor_Keywords(messages());
    EXPECT_EQ(shown.keywords, std::vector<std::string>{"$VALUE$"});
    EXPECT_EQ(shown.descriptions, std::vector<std::string>{messages().Text(1620)});
    EXPECT_NE(messages().Text(1620), " ");
}

} // namespace
} // namespace fabrello::mqtt
