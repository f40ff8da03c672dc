// The OK check of the parameter dialog, the "." key of the octet edits and the
// Cancel question.
#include "parameters/Validation.h"

#include <gtest/gtest.h>

#include <map>

using namespace fabrello;
using namespace fabrello::parameters;

namespace {

// The default table is loaded once, on the first call, and every test then reads the same table.
const shell::MessageTable& messages()
{
    static shell::MessageTable table = [] {
        shell::MessageTable t;
        t.Load_Default_Messages();
        return t;
    }();
    return table;
}

// Valid values with the gateway and DNS checks switched on, so every rule runs.
ParameterSet allChecked()
{
    ParameterSet v;
    // With both boxes on, the gateway and DNS octet rules run as well, which the test at 278 shows
    // they do not otherwise.
    v.CB_Ethernet_En_GAT = true;
    v.CB_Ethernet_DNS = true;
    return v;
}

// Runs the OK check with a prompter that records every box. It checks that each box is an error
// box with only OK, and returns the texts shown, with the check's result written through result
// when given.
std::vector<std::string> shownBy(const ParameterSet& v, bool* result = nullptr)
{
    RecordingPrompter p;
    bool ok = Controllo_Dati(v, messages(), p);
    if (result)
        *result = ok;
    for (const auto& r : p.shown) {
        EXPECT_EQ(r.kind, BoxKind::Error);
        EXPECT_EQ(r.buttons, BoxButtons::Ok);
    }
    return p.texts();
}

} // namespace

TEST(ControlloDati, EachRuleReportsItsOwnMessage)
{
    struct Expected {
        const char* control;
        const char* text;
    };
    // Kept in the order of Validation_Rules, and each index is checked for both its control and
    // its message.
    const Expected expected[] = {
        {"E_Ethernet_IP1", "Error Ethernet!! IP Address 1 must be between 0 and 255"},
        {"E_Ethernet_IP2", "Error Ethernet!! IP Address 2 must be between 0 and 255"},
        {"E_Ethernet_IP3", "Error Ethernet!! IP Address 3 must be between 0 and 255"},
        {"E_Ethernet_IP4", "Error Ethernet!! IP Address 4 must be between 0 and 255"},
        {"E_Ethernet_SM1", "Error Ethernet!! SubNet Mask 1 must be between 0 and 255"},
        {"E_Ethernet_SM2", "Error Ethernet!! SubNet Mask 2 must be between 0 and 255"},
        {"E_Ethernet_SM3", "Error Ethernet!! SubNet Mask 3 must be between 0 and 255"},
        {"E_Ethernet_SM4", "Error Ethernet!! SubNet Mask 4 must be between 0 and 255"},
        {"E_Ethernet_GAT1", "Error Ethernet!! GATEWAY IP 1 must be between 0 and 255"},
        {"E_Ethernet_GAT2", "Error Ethernet!! GATEWAY IP 2 must be between 0 and 255"},
        {"E_Ethernet_GAT3", "Error Ethernet!! GATEWAY IP 3 must be between 0 and 255"},
        {"E_Ethernet_GAT4", "Error Ethernet!! GATEWAY IP 4 must be between 0 and 255"},
        {"E_Ethernet_DNS1", "Error Ethernet!! DNS 1 must be between 0 and 255"},
        {"E_Ethernet_DNS2", "Error Ethernet!! DNS 2 must be between 0 and 255"},
        {"E_Ethernet_DNS3", "Error Ethernet!! DNS 3 must be between 0 and 255"},
        {"E_Ethernet_DNS4", "Error Ethernet!! DNS 4 must be between 0 and 255"},
        {"E_NTP_Poll_Time", "Error NTP!! Poll Time must be between 0 and 10000000 seconds"},
    };
    // Stops here if the counts differ, so the loop never reads past either list.
    ASSERT_EQ(std::size(expected), Validation_Rules().size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Validation_Rules()[i].control, expected[i].control) << "rule " << i + 1;
        // A new valid set for each rule, so only rule i is broken.
        ParameterSet v = allChecked();
        // Maps the control name to its field. f->text points to the ParameterSet member that holds
        // the edit's text.
        const ParameterField* f = Find_Field_By_Control(expected[i].control);
        ASSERT_NE(f, nullptr);
        v.*(f->text) = "10000001";  // above every range
        bool ok = true;
        // Exactly one box, with the broken rule's own message.
        EXPECT_EQ(shownBy(v, &ok), std::vector<std::string>{expected[i].text});
        EXPECT_FALSE(ok);
    }
    bool ok = false;
    // With nothing broken, no box is shown and the check returns true.
    EXPECT_TRUE(shownBy(allChecked(), &ok).empty());
    EXPECT_TRUE(ok);
}

TEST(ControlloDati, OnlyTheFirstFailingRuleIsReported)
{
    // Break every rule from the last to the first: each time only the
    // earliest broken one is shown.
    ParameterSet v = allChecked();
    const auto& rules = Validation_Rules();
    // Counts down from the last rule to 0. Testing i-- > 0 ends the loop at 0 without the unsigned
    // index wrapping.
    for (size_t i = rules.size(); i-- > 0;) {
        // Breaks accumulate, so after this step rules i to the last are all broken, and the check
        // must still report only rule i.
        v.*(rules[i].field) = "";
        EXPECT_EQ(First_Failing_Rule(v), i);
        // The expected text is looked up by the rule's message id, so this holds for whatever the
        // table says.
        EXPECT_EQ(shownBy(v), std::vector<std::string>{messages().Text(rules[i].message)});
    }
    // With the boxes left off, IP1 at 300 comes before the empty poll time in rule order, so only
    // its message is shown.
    ParameterSet both;
    both.E_Ethernet_IP1 = "300";
    both.E_NTP_Poll_Time = "";
    EXPECT_EQ(shownBy(both),
              std::vector<std::string>{"Error Ethernet!! IP Address 1 must be between 0 and 255"});
}

TEST(ControlloDati, ValuesAtAndBeyondTheLimits)
{
    struct Case {
        const char* control;
        const char* text;
        bool passes;
    };
    // The rows show that a 0x or $ hex prefix is accepted, a leading blank is accepted but a
    // trailing one is not, "-0" passes and "-1" does not, and a value far beyond the range fails.
    const Case cases[] = {
        {"E_Ethernet_IP1", "", false},     {"E_Ethernet_IP1", "256", false},
        {"E_Ethernet_IP1", "255", true},   {"E_Ethernet_IP1", "0", true},
        {"E_Ethernet_IP1", "-1", false},   {"E_Ethernet_IP1", "0x10", true},
        {"E_Ethernet_IP1", "$FF", true},   {"E_Ethernet_IP1", "$100", false},
        {"E_Ethernet_IP1", "12 ", false},  {"E_Ethernet_IP1", " 12", true},
        {"E_Ethernet_IP1", "abc", false},  {"E_Ethernet_IP1", "1.5", false},
        {"E_Ethernet_IP1", "-0", true},    {"E_Ethernet_SM4", "0x", false},
        {"E_Ethernet_DNS4", "255", true},  {"E_Ethernet_DNS4", "256", false},
        {"E_NTP_Poll_Time", "10000000", true}, {"E_NTP_Poll_Time", "10000001", false},
        {"E_NTP_Poll_Time", "0", true},    {"E_NTP_Poll_Time", "", false},
        {"E_NTP_Poll_Time", "$989680", true},  // 10000000 in hexadecimal
        {"E_NTP_Poll_Time", "99999999999", false},
    };
    for (const auto& c : cases) {
        ParameterSet v = allChecked();
        v.*(Find_Field_By_Control(c.control)->text) = c.text;
        bool ok = false;
        auto shown = shownBy(v, &ok);
        EXPECT_EQ(ok, c.passes) << c.control << " = '" << c.text << "'";
        // A failing value gives exactly one box, and a passing one gives none.
        EXPECT_EQ(shown.size(), c.passes ? 0u : 1u);
    }
}

TEST(ControlloDati, GatewayAndDnsOctetsAreCheckedOnlyWhenTheirBoxIsChecked)
{
    for (const char* control : {"E_Ethernet_GAT1", "E_Ethernet_GAT4", "E_Ethernet_DNS1",
                                "E_Ethernet_DNS4"}) {
        ParameterSet v;  // both check boxes off
        v.*(Find_Field_By_Control(control)->text) = "abc";
        EXPECT_TRUE(shownBy(v).empty()) << control;
        // The same bad octet is reported once both boxes are on.
        v.CB_Ethernet_En_GAT = v.CB_Ethernet_DNS = true;
        EXPECT_EQ(shownBy(v).size(), 1u) << control;
    }
    // Only the gateway box on: a bad DNS octet is not reported.
    ParameterSet v;
    v.CB_Ethernet_En_GAT = true;
    v.E_Ethernet_DNS1 = "999";
    EXPECT_TRUE(shownBy(v).empty());
}

TEST(ControlloDati, NothingElseIsChecked)
{
    ParameterSet v;
    v.E_MQTT_Server_Port = "port";
    v.E_MQTT_Keep_Alive = "-5";
    v.E_MQTT_Client_ID = "";
    // The combo index is out of range, yet nothing checks it.
    v.CB_MQTT_Will_QoS = -1;
    v.E_NTP_Server_URL = "";
    v.E_MQTT_ASync_Send_Time = "x";
    EXPECT_TRUE(shownBy(v).empty());
}

TEST(OctetKeyPress, DotStepsAlongTheEthernetChainOnly)
{
    const char* chain[] = {"E_Ethernet_IP1",  "E_Ethernet_IP2",  "E_Ethernet_IP3",
                           "E_Ethernet_IP4",  "E_Ethernet_SM1",  "E_Ethernet_SM2",
                           "E_Ethernet_SM3",  "E_Ethernet_SM4",  "E_Ethernet_GAT1",
                           "E_Ethernet_GAT2", "E_Ethernet_GAT3", "E_Ethernet_GAT4",
                           "E_Ethernet_DNS1", "E_Ethernet_DNS2", "E_Ethernet_DNS3",
                           "E_Ethernet_DNS4"};
    // Every edit may take the focus.
    auto any = [](std::string_view) { return true; };
    for (size_t i = 0; i < std::size(chain); ++i) {
        // The "." is swallowed and the focus moves to the next edit in the chain.
        OctetKeyResult r = KeyPress(chain[i], U'.', any);
        EXPECT_TRUE(r.swallow) << chain[i];
        // IP4 hands on to SM1 across the group boundary. DNS4, the last edit, gives an empty
        // focus, so the focus stays there.
        EXPECT_EQ(r.focus, i + 1 < std::size(chain) ? chain[i + 1] : "") << chain[i];
        // Other characters, letters included, reach the edit untouched.
        for (char32_t key : {U'1', U'a', U',', U' ', U'\x08'}) {
            OctetKeyResult pass = KeyPress(chain[i], key, any);
            EXPECT_FALSE(pass.swallow);
            EXPECT_TRUE(pass.focus.empty());
        }
    }
    // Octet edits of other family members' panels: the "." only disappears.
    for (const char* other : {"E_MBTCP_IP1", "E_PN_SM2", "E_BACnet_GAT3", "E_MQTT_Server"}) {
        OctetKeyResult r = KeyPress(other, U'.', any);
        EXPECT_TRUE(r.swallow);
        EXPECT_TRUE(r.focus.empty()) << other;
    }
    // A next edit that cannot take the focus keeps it where it is.
    OctetKeyResult r = KeyPress("E_Ethernet_IP4", U'.', [](std::string_view e) {
        return e != "E_Ethernet_SM1";
    });
    EXPECT_TRUE(r.swallow);
    EXPECT_TRUE(r.focus.empty());
}

TEST(OctetKeyPress, TypingADottedAddressFillsTheOctetEdits)
{
    // The dialog's part: type each character into the focused edit unless
    // swallowed, and move the focus where KeyPress says.
    std::map<std::string, std::string, std::less<>> edits;
    std::string focus = "E_Ethernet_IP1";
    // Eight groups. The dot after the fourth moves the focus from IP4 to SM1, and the last "0"
    // lands in SM4 with no dot after it.
    for (char c : std::string("192.168.2.205.255.255.0.0")) {
        OctetKeyResult r = KeyPress(focus, char32_t(c), [](std::string_view) { return true; });
        // The first character typed into an edit creates its entry in the map.
        if (!r.swallow)
            edits[focus] += c;
        if (!r.focus.empty())
            focus = std::string(r.focus);
    }
    // SM1 to SM3 would hold 255, 255 and 0.
    EXPECT_EQ(edits["E_Ethernet_IP1"], "192");
    EXPECT_EQ(edits["E_Ethernet_IP2"], "168");
    EXPECT_EQ(edits["E_Ethernet_IP3"], "2");
    EXPECT_EQ(edits["E_Ethernet_IP4"], "205");
    EXPECT_EQ(edits["E_Ethernet_SM4"], "0");
    EXPECT_EQ(focus, "E_Ethernet_SM4");
}

TEST(CancelQuestion, AskedOnlyAfterAChange)
{
    RecordingPrompter p;
    // Nothing was changed, so Cancel closes without asking.
    EXPECT_TRUE(Cancel_May_Close(false, messages(), p));
    EXPECT_TRUE(p.shown.empty());

    // The answers are given in order: No to the first question, Yes to the second.
    p.answers = {Answer::No, Answer::Yes};
    // No keeps the dialog open, and Yes lets it close.
    EXPECT_FALSE(Cancel_May_Close(true, messages(), p));
    EXPECT_TRUE(Cancel_May_Close(true, messages(), p));
    ASSERT_EQ(p.shown.size(), 2u);
    EXPECT_EQ(p.shown[0].kind, BoxKind::Confirmation);
    EXPECT_EQ(p.shown[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(p.shown[0].text, messages().Text(Message_Cancel_Changed));
    EXPECT_NE(p.shown[0].text, " ") << "the question has an English default";
}
