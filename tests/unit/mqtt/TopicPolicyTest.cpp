// One table of awkward MQTT_Set_Topic.xml files, read under the rule of each of
// its readers: the topic editor (every child node of a section is a row, at most
// 1024 rows, Topic, Retained, QoS and Mnemonic required as texts) and the image
// compiler (elements only, every row, a subscription needs only Topic and a QoS
// that is a number).
#include "mqtt/TopicFile.h"

#include "base/Error.h"

#include <gtest/gtest.h>

#include <string>

namespace fabrello::mqtt {
namespace {

// Writes down every row handed over: "P" or "S", the Topic, "/" and the QoS
// (its text, or the number where the policy reads it as one).
class Trace : public TopicSink {
public:
    // Decided once from the policy, which tells whether the QoS is printed as the number the
    // reader parsed or as its raw attribute text.
    explicit Trace(const TopicPolicy& policy) : m_numbers(policy.qos == TopicQoS::Number) {}
    void Publish(const PublishRow& r) override { add("P", r[pub_attr::Topic], r[pub_attr::QoS], r.QoS); }
    void Subscribe(const SubscribeRow& r) override { add("S", r[sub_attr::Topic], r[sub_attr::QoS], r.QoS); }
    std::string text;

private:
    // Rows are separated by one blank, so "Pa/0 Pb/1" means publish a with QoS 0, then publish b
    // with QoS 1.
    void add(const char* kind, const char* topic, const char* qos, int32_t number)
    {
        text += (text.empty() ? "" : " ") + std::string(kind) + topic + "/"
                + (m_numbers ? std::to_string(number) : std::string(qos));
    }
    bool m_numbers;
};

// The rows handed over, then " ! " and the error, if any.
std::string outcome(const std::string& xml, const TopicPolicy& policy)
{
    // The trace keeps every row handed over before a throw, so partial reads show up ahead of " !
    // ".
    Trace trace(policy);
    try {
        Read_Topic_Xml(xml, policy, trace);
        return trace.text;
    } catch (const Error& e) {
        const std::string what = e.what();
        // Anything after the opening parenthesis depends on the parser, so every such error
        // collapses into one fixed text.
        if (what.rfind("The file MQTT_Set_Topic.xml is not valid XML (", 0) == 0)
            return trace.text + " ! not valid XML";
        return trace.text + " ! " + what;
    }
}

// Every row carries Topic, Retained, QoS and Mnemonic, which the editor requires. The extra text
// goes in just before Mnemonic.
std::string row(const std::string& topic, const std::string& qos = "0", const std::string& more = "")
{
    return "<row Topic=\"" + topic + "\" Retained=\"N\" QoS=\"" + qos + "\"" + more + " Mnemonic=\"m\"/>";
}

std::string file(const std::string& pub, const std::string& sub)
{
    // The trailing version comment follows the root, the same way the tables' own save writes it.
    return "<MQTT_Set_Topic><MQTT_Publish>" + pub + "</MQTT_Publish><MQTT_Subscribe>" + sub
           + "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
}

// The editor counts a comment or text node as row 2, and that row has no Topic.
const std::string kEditorRow = "Row 2 of MQTT_Publish in the file MQTT_Set_Topic.xml has no attribute Topic";

// The editor treats every child node as a row and hands over the rows before the first bad one.
// The compiler skips non-elements, takes "other" elements as rows, and ignores a second
// MQTT_Publish. An unreadable QoS stays text for the editor, while the compiler throws before
// handing any row over. The compiler parses "0x2" as 2. When a section is missing, the editor has
// already handed over its publish rows, but the compiler hands over none.
TEST(TopicPolicy, EachReaderTakesTheSameFilesByItsOwnRule)
{
    const struct {
        const char* what;
        std::string xml;
        std::string editor, compiler;
    } cases[] = {
        {"whole file", file(row("a") + row("b", "1"), row("s", "2")), "Pa/0 Pb/1 Ss/2", "Pa/0 Pb/1 Ss/2"},
        {"comment between rows", file(row("a") + "<!--c-->" + row("b"), ""), "Pa/0 ! " + kEditorRow,
         "Pa/0 Pb/0"},
        {"text between rows", file(row("a") + "stray" + row("b"), ""), "Pa/0 ! " + kEditorRow, "Pa/0 Pb/0"},
        {"comment ahead of the root", "<!--c-->" + file(row("a"), ""),
         " ! The file MQTT_Set_Topic.xml has no section MQTT_Publish",
         " ! MQTT_Set_Topic.xml has no MQTT_Publish element"},
        {"subscription with only Topic and QoS", file(row("a"), "<row Topic=\"s\" QoS=\"1\"/>"),
         "Pa/0 ! Row 1 of MQTT_Subscribe in the file MQTT_Set_Topic.xml has no attribute Retained", "Pa/0 Ss/1"},
        {"publish row without Mnemonic", file(row("a") + "<row Topic=\"b\" Retained=\"N\" QoS=\"0\"/>", ""),
         "Pa/0 ! Row 2 of MQTT_Publish in the file MQTT_Set_Topic.xml has no attribute Mnemonic",
         "Pa/0 ! MQTT_Set_Topic.xml: publish row 2 has no attribute Mnemonic"},
        {"row without any attribute", file("", row("s") + "<row/>"),
         "Ss/0 ! Row 2 of MQTT_Subscribe in the file MQTT_Set_Topic.xml has no attribute Topic",
         "Ss/0 ! MQTT_Set_Topic.xml: subscribe row 2 has no attribute Topic"},
        {"unreadable QoS", file(row("a", "one"), ""), "Pa/one",
         " ! MQTT_Set_Topic.xml: the QoS of publish row 1 is \"one\", which is not a number"},
        {"QoS in hexadecimal", file("", row("s", "0x2")), "Ss/0x2", "Ss/2"},
        {"unreadable optional numbers", file(row("a", "0", " Dimension=\"x\" Position=\"\" Time=\"-\""), ""),
         "Pa/0", "Pa/0"},
        {"extra attributes and elements",
         "<MQTT_Set_Topic><Extra/><MQTT_Publish>" + row("a", "0", " Extra=\"1\"")
             + "<other Topic=\"b\" Retained=\"Y\" QoS=\"1\" Mnemonic=\"\"/></MQTT_Publish><MQTT_Subscribe/>"
               "<MQTT_Publish>" + row("c") + "</MQTT_Publish></MQTT_Set_Topic>",
         "Pa/0 Pb/1", "Pa/0 Pb/1"},
        {"missing subscribe section", "<MQTT_Set_Topic><MQTT_Publish>" + row("a") + "</MQTT_Publish></MQTT_Set_Topic>",
         "Pa/0 ! The file MQTT_Set_Topic.xml has no section MQTT_Subscribe",
         " ! MQTT_Set_Topic.xml has no MQTT_Subscribe element"},
        {"missing publish section", "<MQTT_Set_Topic><MQTT_Subscribe>" + row("s") + "</MQTT_Subscribe></MQTT_Set_Topic>",
         " ! The file MQTT_Set_Topic.xml has no section MQTT_Publish",
         " ! MQTT_Set_Topic.xml has no MQTT_Publish element"},
        {"root of another name", "<Other><MQTT_Publish>" + row("a") + "</MQTT_Publish><MQTT_Subscribe/></Other>",
         "Pa/0", "Pa/0"},
        {"second root candidate", "<MQTT_Set_Topic/>" + file(row("a"), ""),
         " ! The file MQTT_Set_Topic.xml has no section MQTT_Publish",
         " ! MQTT_Set_Topic.xml has no MQTT_Publish element"},
        {"not well-formed", file(row("a"), "").substr(0, 40), " ! not valid XML", " ! not valid XML"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.xml, Topic_Editor_Policy), c.editor) << c.what << ", editor";
        EXPECT_EQ(outcome(c.xml, Topic_Compiler_Policy), c.compiler) << c.what << ", compiler";
    }
}

TEST(TopicPolicy, TheEditorTakesTheRowsItsTablesHoldAndTheCompilerEveryRow)
{
    std::string rows;
    for (int i = 1; i <= 1030; ++i)
        rows += row("t" + std::to_string(i));
    // Publish_Count receives the number of rows the reader will hand over: 1024 for the editor,
    // which is the table size, and all 1030 for the compiler.
    struct Count : TopicSink {
        size_t announced = 0, read = 0;
        void Publish_Count(size_t n) override { announced = n; }
        void Publish(const PublishRow&) override { ++read; }
        void Subscribe(const SubscribeRow&) override {}
    };
    Count editor, compiler;
    Read_Topic_Xml(file(rows, ""), Topic_Editor_Policy, editor);
    Read_Topic_Xml(file(rows, ""), Topic_Compiler_Policy, compiler);
    EXPECT_EQ(editor.read, 1024u);
    EXPECT_EQ(editor.announced, 1024u);
    EXPECT_EQ(compiler.read, 1030u);
    EXPECT_EQ(compiler.announced, 1030u);
}

TEST(TopicPolicy, RowsKeepTheFirstValueOfEachNameAsWritten)
{
    struct Keep : TopicSink {
        std::string topic, tpl;
        bool noTime = false;
        void Publish(const PublishRow& r) override
        {
            topic = r[pub_attr::Topic];
            tpl = r[pub_attr::Template];
            noTime = r[pub_attr::Time] == nullptr;
        }
        void Subscribe(const SubscribeRow&) override {}
    } keep;
    // The Topic attribute appears twice. The first value is kept with its blanks, &#10; becomes a
    // newline, and the missing Time reads as nullptr instead of an empty text.
    Read_Topic_Xml(file("<row Template=\" a&#10;b \" Topic=\" t \" QoS=\"0\" Retained=\"\" Mnemonic=\"\" "
                        "Topic=\"second\"/>",
                        ""),
                   Topic_Compiler_Policy, keep);
    EXPECT_EQ(keep.topic, " t ");
    EXPECT_EQ(keep.tpl, " a\nb ");
    EXPECT_TRUE(keep.noTime);
}

} // namespace
} // namespace fabrello::mqtt
