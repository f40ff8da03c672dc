/*
 * Turns the image's MQTT section into the rules the exchange serves. It builds the broker
 * settings, splitting the host and port from the address, and it builds the publish and subscribe
 * rows. Each corrected value and each dropped row adds a readable line to problems. Every kept row
 * has a topic, a length valid for its type and a range inside the data array, and every kept
 * subscribe row has a $VALUE$ template. MQTT topic-filter matching is also here.
 */
#include "runtime/MqttRules.h"

#include "runtime/DataArray.h"

#include "mqtt/DataType.h"

#include <charconv>

namespace fabrello::runtime {

namespace {

ValueType typeOf(uint32_t code)
{
    // Codes 0 to 3 map straight to ValueType; any other code is treated as String.
    return code <= 3 ? ValueType(code) : ValueType::String;
}

// Why a value of this type, position and length cannot be served, or empty.
std::string unusable(ValueType type, uint64_t position, uint64_t length)
{
    if (!Valid_Length(type, length))
        return std::string("a ") + mqtt::Data_Type_Name(uint32_t(type)) + " value cannot be " + std::to_string(length) + " bytes long";
    // Position and length are widened to 64 bits so their sum cannot wrap for 32-bit fields; the
    // message names the first and last byte of the range.
    if (position + length > kDataArrayBytes)
        return "bytes " + std::to_string(position) + " to " + std::to_string(position + length - 1)
            + " run past the data array (" + std::to_string(kDataArrayBytes) + " bytes)";
    return {};
}

} // namespace

void Split_Broker_Address(std::string_view text, std::string& host, uint16_t& port)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (const size_t scheme = text.find("://"); scheme != std::string_view::npos)
        text.remove_prefix(scheme + 3);
    if (const size_t path = text.find('/'); path != std::string_view::npos)
        text = text.substr(0, path);
    std::string_view portText;
    // A bracketed address loses its brackets, and a port is taken only from a colon right after
    // the closing bracket.
    if (!text.empty() && text.front() == '[') { // [IPv6]:port
        const size_t close = text.find(']');
        if (close != std::string_view::npos) {
            if (close + 1 < text.size() && text[close + 1] == ':')
                portText = text.substr(close + 2);
            text = text.substr(1, close - 1);
        }
    } else if (const size_t colon = text.rfind(':');
               colon != std::string_view::npos && text.find(':') == colon) {
        portText = text.substr(colon + 1);
        text = text.substr(0, colon);
    }
    host = std::string(text);
    unsigned p = 0;
    // The port changes only when the text is a full decimal number from 1 to 65535; "host" or
    // "host:abc" keeps the caller's port.
    const auto r = std::from_chars(portText.data(), portText.data() + portText.size(), p);
    if (!portText.empty() && r.ec == std::errc() && r.ptr == portText.data() + portText.size() && p > 0
        && p <= 65535)
        port = uint16_t(p);
}

bool Topic_Matches(std::string_view filter, std::string_view topic)
{
    // Filters that begin with a wildcard never match topics starting with '$', as MQTT requires.
    if (!filter.empty() && (filter.front() == '+' || filter.front() == '#') && !topic.empty()
        && topic.front() == '$')
        return false;
    for (;;) {
        const size_t fEnd = filter.find('/');
        const std::string_view fLevel = filter.substr(0, fEnd);
        // "#" matches whatever remains, whether that is one level or more.
        if (fLevel == "#")
            return true;
        const size_t tEnd = topic.find('/');
        const std::string_view tLevel = topic.substr(0, tEnd);
        if (fLevel != "+" && fLevel != tLevel)
            return false;
        // One side has run out of levels. For filter "a/#" and topic "a", the filter's rest is
        // "/#", so they match.
        if (fEnd == std::string_view::npos || tEnd == std::string_view::npos) {
            // "a/#" also matches "a": the filter's rest is exactly "/#".
            if (fEnd != std::string_view::npos && tEnd == std::string_view::npos)
                return filter.substr(fEnd) == "/#";
            // Both ending together is a match; a topic or filter with extra levels is not.
            return fEnd == std::string_view::npos && tEnd == std::string_view::npos;
        }
        filter.remove_prefix(fEnd + 1);
        topic.remove_prefix(tEnd + 1);
    }
}

MqttRules Mqtt_Rules(const image::TMQTT& mqtt)
{
    MqttRules r;
    BrokerSettings& b = r.broker;
    // The configured port is set first, so a port in the address overrides it only when that port
    // is valid.
    b.port = mqtt.Server_Port;
    Split_Broker_Address(mqtt.Server_Address, b.host, b.port);
    b.clientId = mqtt.Connect_Data.ClientID.CString;
    b.keepAlive = mqtt.Connect_Data.KeepAliveInterval;
    b.cleanSession = mqtt.Connect_Data.CleanSession != 0;
    b.user = mqtt.Connect_Data.Username.CString;
    b.password = mqtt.Connect_Data.Password.CString;
    b.will.enabled = mqtt.Connect_Data.WillFlag != 0;
    b.will.topic = mqtt.Will.TopicName.CString;
    b.will.message = mqtt.Will.WillMessage.CString;
    b.will.qos = mqtt.Will.QoS;
    b.will.retained = mqtt.Will.Retained != 0;
    b.tls.enabled = mqtt.TLS_Flag != 0;
    b.tls.serverAuthentication = mqtt.TLS_Server_Authentication != 0;
    b.tls.serverCert = mqtt.TLS_Server_Cert;
    b.tls.clientAuthentication = mqtt.TLS_Client_Authentication != 0;
    b.tls.clientCert = mqtt.TLS_Client_Cert;
    b.tls.clientKey = mqtt.TLS_Client_Key;
    b.tls.clientKeyPassword = mqtt.TLS_Client_Key_Pass;
    // A keep alive of 0 is left alone; only values from 1 to 4 are raised to 5.
    if (b.keepAlive > 0 && b.keepAlive < 5) {
        r.problems.push_back("A keep alive of " + std::to_string(b.keepAlive)
                             + " s is shorter than the MQTT library allows: 5 s is used");
        b.keepAlive = 5;
    }
    if (b.will.enabled && b.will.topic.empty()) {
        r.problems.push_back("The will is switched on but has no topic: the converter connects without a will");
        b.will.enabled = false;
    }
    if (b.will.enabled && b.will.qos > 2) {
        r.problems.push_back("The will's QoS " + std::to_string(b.will.qos) + " is no MQTT QoS: QoS 0 is used");
        b.will.qos = 0;
    }

    // An invalid QoS adds a line naming the row and falls back to 0, but the row is kept.
    const auto qosOf = [&](uint32_t q, const std::string& where) {
        if (q > 2) {
            r.problems.push_back(where + ": QoS " + std::to_string(q) + " is no MQTT QoS; QoS 0 is used");
            return 0;
        }
        return int(q);
    };

    for (size_t i = 0; i < mqtt.Publish_Data.size(); ++i) {
        const auto& d = mqtt.Publish_Data[i];
        PublishRule p;
        // Rows are numbered from 1 in messages, matching the order of the image's lists.
        p.row = i + 1;
        p.topic = d.Publish_Topic.CString;
        p.description = d.Description;
        p.templ = d.Output_Template;
        p.type = typeOf(d.Type_Data);
        p.position = d.Position;
        p.length = d.Length;
        p.retained = d.Retained != 0;
        p.onChange = d.Options & image::kPublishOnChange;
        p.onCmd = d.Options & image::kPublishOnCmd;
        // A timer row with Timer 0 is served as no timer, which keeps the period positive for
        // timerDue's division.
        p.onTimer = (d.Options & image::kPublishOnTimer) && d.Timer > 0;
        p.timerMs = d.Timer;
        const std::string where = "Publish row " + std::to_string(p.row) + " (" + p.topic + ")";
        p.qos = qosOf(d.QoS, where);
        if (const std::string why = unusable(p.type, p.position, p.length); !why.empty()) {
            r.problems.push_back(where + " is never published: " + why);
            continue;
        }
        if (p.topic.empty()) {
            r.problems.push_back(where + " is never published: it has no topic");
            continue;
        }
        r.publish.push_back(std::move(p));
    }

    for (size_t i = 0; i < mqtt.Subscribe_Data.size(); ++i) {
        const auto& d = mqtt.Subscribe_Data[i];
        SubscribeRule s;
        s.row = i + 1;
        // Topic_Filters and Topic_Filter_QoS run parallel to Subscribe_Data. A missing filter
        // gives an empty topic, so the row is dropped, and a missing QoS gives 0.
        s.topic = i < mqtt.Topic_Filters.size() ? mqtt.Topic_Filters[i].CString : std::string();
        s.templ = d.Input_Template;
        s.type = typeOf(d.Type_SubData);
        s.position = d.Position;
        s.length = d.Length;
        const std::string where = "Subscribe row " + std::to_string(s.row) + " (" + s.topic + ")";
        s.qos = qosOf(i < mqtt.Topic_Filter_QoS.size() ? mqtt.Topic_Filter_QoS[i] : 0, where);
        if (const std::string why = unusable(s.type, s.position, s.length); !why.empty()) {
            r.problems.push_back(where + " is not subscribed: " + why);
            continue;
        }
        if (s.topic.empty()) {
            r.problems.push_back(where + " is not subscribed: it has no topic");
            continue;
        }
        // A template without kValueKeyword cannot yield a value, so such a row is dropped.
        if (s.templ.find(kValueKeyword) == std::string::npos) {
            r.problems.push_back(where + " is not subscribed: its template has no $VALUE$ to take a value from");
            continue;
        }
        r.subscribe.push_back(std::move(s));
    }
    return r;
}

} // namespace fabrello::runtime
