/*
 * Tests MqttExchange, which turns publish rules over DataArray byte ranges into outgoing payloads
 * and turns received messages into writes to the array. It also tests the helpers that match topic
 * filters, split broker addresses and build rules from an image TMQTT. Collect takes the array and
 * a time in milliseconds and calls its callback once for each rule that is due. A rule is due when
 * one of its bytes took a stamp since the previous Collect, or when its timer ticked, but a timer
 * tick only publishes once all its bytes have been written. Receive writes a value into the array
 * for each subscribe rule whose filter matches the topic and reports an outcome for each, and the
 * payload is the template with $VALUE$ replaced by the number. In these cases Int values are read
 * as unsigned little-endian numbers.
 */
#include "runtime/MqttExchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fabrello::runtime;

namespace {

// timerMs 0 means the row has no OnTimer. The default template "$VALUE$" makes the payload the
// bare number.
PublishRule pub(std::string topic, ValueType type, uint32_t pos, uint32_t len, bool onChange, uint32_t timerMs = 0,
                std::string templ = "$VALUE$")
{
    PublishRule r;
    r.topic = std::move(topic);
    r.type = type;
    r.position = pos;
    r.length = len;
    r.onChange = onChange;
    r.onTimer = timerMs > 0;
    r.timerMs = timerMs;
    r.templ = std::move(templ);
    return r;
}

struct Sent {
    std::string topic, payload;
    // The defaulted == lets whole vectors of sent messages be compared at once.
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> collect(MqttExchange& x, const DataArray& a, int64_t now)
{
    std::vector<Sent> out;
    // The payload view is copied, so each Sent owns its text.
    x.Collect(a, now, [&](const PublishRule& r, std::string_view p) { out.push_back({r.topic, std::string(p)}); });
    return out;
}

} // namespace

TEST(MqttExchange, OnChangePublishesFirstWritesAndChangesOnly)
{
    MqttRules rules;
    rules.publish = {pub("t/a", ValueType::Int, 10, 2, true), pub("t/b", ValueType::Int, 11, 1, true),
                     pub("t/c", ValueType::Int, 20, 1, true)};
    MqttExchange x(rules);
    DataArray a;
    EXPECT_TRUE(collect(x, a, 0).empty()); // nothing written yet

    const uint8_t v = 0; // a first write counts even when it stores the byte already there
    // Only byte 11 is written. t/a covers bytes 10 and 11 and t/b covers byte 11, so both are due,
    // and t/a reads the unwritten byte 10 as 0.
    a.Write_Bytes(11, {&v, 1});
    EXPECT_EQ(collect(x, a, 1), (std::vector<Sent>{{"t/a", "0"}, {"t/b", "0"}}));
    // No write since the last Collect, so no on-change row is due.
    EXPECT_TRUE(collect(x, a, 2).empty());

    a.Write_Bytes(11, {&v, 1}); // the same value again: no change
    EXPECT_TRUE(collect(x, a, 3).empty());

    const uint8_t two[2] = {0x10, 0x01};
    a.Write_Bytes(10, two); // byte 10 new, byte 11 changed
    // t/a reads 0x10 and 0x01 little-endian as 0x0110 = 272, and t/b reads byte 11 = 1.
    EXPECT_EQ(collect(x, a, 4), (std::vector<Sent>{{"t/a", "272"}, {"t/b", "1"}}));

    a.Write_Bits(20, 3, 1, 1);
    // Bit 3 set in a zero byte gives 8.
    EXPECT_EQ(collect(x, a, 5), (std::vector<Sent>{{"t/c", "8"}}));
}

TEST(MqttExchange, ChangesAreFoundAcrossTheArraysBlocks)
{
    // Rows across a block boundary (bytes 63 and 64) and on the last byte of the array.
    MqttRules rules;
    // t/edge spans bytes 63 and 64. Writing 1 to byte 64 reads as 0x0100 = 256, and a later 2 in
    // byte 63 reads as 258.
    rules.publish = {pub("t/edge", ValueType::Int, 63, 2, true), pub("t/last", ValueType::Int, 1439, 1, true),
                     pub("t/first", ValueType::Int, 0, 1, true)};
    MqttExchange x(rules);
    DataArray a;
    const struct {
        size_t position;
        uint8_t value;
        std::vector<Sent> sent;
    } writes[] = {
        {64, 1, {{"t/edge", "256"}}},
        {1439, 7, {{"t/last", "7"}}},
        {63, 2, {{"t/edge", "258"}}},
        {1439, 7, {}}, // unchanged
        {0, 5, {{"t/first", "5"}}},
    };
    // Each Collect is made at a later time than the one before.
    int64_t now = 0;
    for (const auto& w : writes) {
        a.Write_Bytes(w.position, {&w.value, 1});
        EXPECT_EQ(collect(x, a, ++now), w.sent) << "byte " << w.position;
    }
}

TEST(MqttExchange, OnTimerTicksEveryPeriodOnceTheBytesWereWritten)
{
    MqttRules rules;
    rules.publish = {pub("t/timer", ValueType::Int, 0, 2, false, 100)};
    MqttExchange x(rules);
    DataArray a;
    // The first tick is one period after time 0.
    EXPECT_EQ(x.Next_Timer(), 100);
    // The tick at 100 is spent even though nothing is published, so the next one moves to 200.
    EXPECT_TRUE(collect(x, a, 100).empty()); // tick, but nothing written
    EXPECT_EQ(x.Next_Timer(), 200);
    const uint8_t one = 1;
    a.Write_Bytes(0, {&one, 1});
    EXPECT_TRUE(collect(x, a, 150).empty()); // no OnChange, and byte 1 still unwritten
    EXPECT_TRUE(collect(x, a, 200).empty());
    a.Write_Bytes(1, {&one, 1});
    EXPECT_TRUE(collect(x, a, 250).empty()); // between ticks
    // Both bytes hold 1, so the value is 0x0101 = 257.
    EXPECT_EQ(collect(x, a, 300), (std::vector<Sent>{{"t/timer", "257"}}));
    EXPECT_EQ(collect(x, a, 400), (std::vector<Sent>{{"t/timer", "257"}})); // unchanged bytes too
    // A late caller gets one publish, and the ticks keep their phase.
    EXPECT_EQ(collect(x, a, 750).size(), 1u);
    // The ticks missed at 500, 600 and 700 fold into the one publish at 750, and the next tick
    // stays on the 100 grid at 800 rather than 850.
    EXPECT_EQ(x.Next_Timer(), 800);
}

TEST(MqttExchange, ARowDueByChangeAndTimerIsPublishedOnce)
{
    MqttRules rules;
    rules.publish = {pub("t/both", ValueType::Int, 5, 1, true, 50)};
    MqttExchange x(rules);
    DataArray a;
    const uint8_t v = 9;
    a.Write_Bytes(5, {&v, 1});
    // At 50 the first write and the tick fall together, and the row is still sent only once.
    EXPECT_EQ(collect(x, a, 50).size(), 1u);
    EXPECT_EQ(collect(x, a, 100).size(), 1u); // the timer alone
}

TEST(MqttExchange, ReceivedMessagesWriteTheArrayAndAreCountedWhenRefused)
{
    MqttRules rules;
    SubscribeRule s;
    // The + filter matches exactly one level, so any plant name matches.
    s.topic = "plant/+/setpoint";
    // The text around $VALUE$ must be in the message as written, or the message is NoMatch.
    s.templ = "{\"set\":$VALUE$}";
    s.type = ValueType::Int;
    s.position = 100;
    s.length = 2;
    rules.subscribe = {s};
    rules.publish = {pub("plant/echo", ValueType::Int, 100, 2, true)};
    MqttExchange x(rules);
    DataArray a;

    std::vector<ReceiveOutcome> seen;
    auto report = [&](const SubscribeRule&, ReceiveOutcome o) { seen.push_back(o); };
    // The return value counts the matching subscribe rules, here 1. The value -2 is stored in 2
    // bytes little-endian as FE FF.
    EXPECT_EQ(x.Receive("plant/office/setpoint", "{\"set\":-2}", a, report), 1u);
    EXPECT_EQ(a.At(100), 0xFE);
    EXPECT_EQ(a.At(101), 0xFF);
    // The echo row reads those bytes as unsigned 0xFFFE = 65534.
    EXPECT_EQ(collect(x, a, 0), (std::vector<Sent>{{"plant/echo", "65534"}}));

    // The topic matches, so it still counts, but "21" lacks the template's surrounding text.
    EXPECT_EQ(x.Receive("plant/office/setpoint", "21", a, report), 1u);
    // 70000 does not fit in the rule's 2 bytes.
    EXPECT_EQ(x.Receive("plant/office/setpoint", "{\"set\":70000}", a, report), 1u);
    EXPECT_EQ(x.Receive("plant/office/setpoint", "{\"set\":warm}", a, report), 1u);
    // No filter matches, so it counts 0 and no report is made.
    EXPECT_EQ(x.Receive("plant/other", "{\"set\":1}", a, report), 0u);
    EXPECT_EQ(seen, (std::vector<ReceiveOutcome>{ReceiveOutcome::Written, ReceiveOutcome::NoMatch,
                                                 ReceiveOutcome::OutOfRange, ReceiveOutcome::NotANumber}));
    EXPECT_EQ(a.At(100), 0xFE); // refused messages wrote nothing
    // The refused messages left no new stamp, so the echo row is not due.
    EXPECT_TRUE(collect(x, a, 1).empty());
}

// Per the MQTT rules: + matches an empty level ("a/"), # also matches its parent level ("a"), and
// a filter starting with a wildcard never matches a topic starting with $.
TEST(MqttRules, TopicFiltersMatchAsMqttSays)
{
    struct Case {
        const char* filter;
        const char* topic;
        bool match;
    } cases[] = {
        {"a/b", "a/b", true},       {"a/b", "a/c", false},    {"a/+", "a/b", true},
        {"a/+", "a/b/c", false},    {"a/+", "a", false},      {"a/+", "a/", true},
        {"a/#", "a", true},         {"a/#", "a/b/c", true},   {"#", "a/b", true},
        {"+/+", "/x", true},        {"#", "$SYS/x", false},   {"+/x", "$SYS/x", false},
        {"$SYS/#", "$SYS/x", true}, {"a/b", "a/b/", false},   {"a/#", "ab", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Topic_Matches(c.filter, c.topic), c.match) << c.filter << " " << c.topic;
}

// The cases show that blanks, a scheme and a trailing slash are dropped, brackets wrap an IPv6
// host, and a bare "::1" is taken whole as the host.
TEST(MqttRules, BrokerAddressesAsThePanelAcceptsThem)
{
    struct Case {
        const char* text;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"broker.local", "broker.local", 1883},  {"127.0.0.1:1884", "127.0.0.1", 1884},
        {"mqtt://host:8883/", "host", 8883},     {" tcp://host ", "host", 1883},
        {"[::1]:1999", "::1", 1999},             {"::1", "::1", 1883},
        {"host:notaport", "host", 1883},
    };
    for (const auto& c : cases) {
        std::string host;
        // Starts at 1883, which is also what every row without a usable port expects.
        uint16_t port = 1883;
        Split_Broker_Address(c.text, host, port);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(MqttRules, RowsTheConverterCannotServeAreToldAndLeftOut)
{
    fabrello::image::TMQTT m;
    m.Server_Address = "127.0.0.1";
    m.Server_Port = 1883;
    // Each row gets both OnChange and OnTimer, with no period, so only the OnChange part can stay.
    auto addPub = [&](std::string topic, uint16_t type, uint32_t pos, uint16_t len, uint32_t qos = 0) {
        fabrello::image::TMQTT_Publish_Data d;
        d.Publish_Topic.CString = std::move(topic);
        d.Type_Data = type;
        d.Position = pos;
        d.Length = len;
        d.QoS = qos;
        d.Options = fabrello::image::kPublishOnChange | fabrello::image::kPublishOnTimer;
        d.Timer = 0; // OnTimer without a period never ticks
        m.Publish_Data.push_back(d);
    };
    // Bytes 1438 and 1439 fit at the end. QoS 1 is kept, and onTimer is dropped because the timer
    // is 0.
    addPub("ok", 1, 1438, 2, 1);
    // Two bytes from 1439 would need byte 1440.
    addPub("past", 1, 1439, 2);
    // The problem message names type 2 a Float, and 3 bytes is not a Float length.
    addPub("float3", 2, 0, 3);
    // This row is left out as well, and its message is problems[2], which is not compared.
    addPub("int9", 1, 0, 9);
    // Kept, but QoS 3 is replaced by 0 and a problem is recorded.
    addPub("badqos", 0, 0, 4, 3);
    fabrello::image::TMQTT_Subscribe_Data s;
    // The template has no $VALUE$, so a received message has nowhere to take a value from.
    s.Input_Template = "fixed";
    s.Type_SubData = 1;
    s.Length = 1;
    m.Subscribe_Data.push_back(s);
    // The row's topic filter, "in", is the name the problem message uses.
    m.Topic_Filters.push_back({"in", 0, 0});
    m.Topic_Filter_QoS.push_back(1);

    const MqttRules r = Mqtt_Rules(m);
    ASSERT_EQ(r.publish.size(), 2u);
    EXPECT_EQ(r.publish[0].topic, "ok");
    EXPECT_EQ(r.publish[0].qos, 1);
    EXPECT_FALSE(r.publish[0].onTimer);
    EXPECT_EQ(r.publish[1].topic, "badqos");
    EXPECT_EQ(r.publish[1].qos, 0);
    EXPECT_TRUE(r.subscribe.empty());
    // Four rows left out plus the QoS warning. Rows are counted from 1 within their own list and
    // named by topic.
    ASSERT_EQ(r.problems.size(), 5u);
    EXPECT_EQ(r.problems[0], "Publish row 2 (past) is never published: bytes 1439 to 1440 run past the data array (1440 bytes)");
    EXPECT_EQ(r.problems[1], "Publish row 3 (float3) is never published: a Float value cannot be 3 bytes long");
    EXPECT_EQ(r.problems[3], "Publish row 5 (badqos): QoS 3 is no MQTT QoS; QoS 0 is used");
    EXPECT_EQ(r.problems[4], "Subscribe row 1 (in) is not subscribed: its template has no $VALUE$ to take a value from");
}
