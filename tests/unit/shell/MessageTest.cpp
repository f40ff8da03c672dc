// Message-table texts with arguments: the one-pass filling of %1..%9 and the
// formatting of nested messages against a table.
#include "shell/Message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fabrello::shell::Fill_Message;
using fabrello::shell::Format_Message;
using fabrello::shell::Message;
using fabrello::shell::MessageTable;
using fabrello::shell::Msg;

namespace {

TEST(Message, FillReplacesEachNumberOnceAndLeavesTheRest)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {"device %1 (ID %2)", {"3", "0x0182B1C4"}, "device 3 (ID 0x0182B1C4)"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1%1", {"x"}, "xx"},
        // An argument is never read again as a pattern.
        {"%1 and %2", {"%2", "B"}, "%2 and B"},
        {"50% of %1", {"n"}, "50% of n"},
        {"%0 %1 %", {"a"}, "%0 a %"},
        // A number without an argument stays, so that a missing value shows.
        {"%1 %3", {"a", "b"}, "a %3"},
        {"%10", {"a"}, "a0"},
        {"", {"a"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fill_Message(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(Message, FormatFillsNestedMessagesInTheTablesLanguage)
{
    MessageTable t;
    t.Load_Default_Messages();
    t.Set(5, "Its bits overlap %1 at byte %2.");
    t.Set(6, "device %1 \"%2\"");
    const Message m = Msg(5, {Msg(6, {"0x05", "Temp %1"}), "10"});
    EXPECT_EQ(Format_Message(m, t), "Its bits overlap device 0x05 \"Temp %1\" at byte 10.");

    t.Set(5, "Ihre Bits %1 in Byte %2.");
    t.Set(6, "Gerät %1 \"%2\"");
    EXPECT_EQ(Format_Message(m, t), "Ihre Bits Gerät 0x05 \"Temp %1\" in Byte 10.");

    // A literal is the same in every table.
    EXPECT_EQ(Format_Message(Message("ParGen.xml: line 3"), t), "ParGen.xml: line 3");
    EXPECT_TRUE(Message("x").Is_Literal());
    EXPECT_FALSE(Msg(5).Is_Literal());
    EXPECT_EQ(Msg(6, {"a", "b"}), Msg(6, {"a", "b"}));
    EXPECT_NE(Msg(6, {"a", "b"}), Msg(6, {"a", "c"}));
}

} // namespace
