#pragma once
// What bank 3 tells the converter's MQTT client, in the form the converter
// uses it: the broker connection with its will and TLS material, the publish
// rows (what to render, when to publish) and the subscribe rows (what a
// received message writes where). Rows the converter can never serve (a value
// that runs past the data array, a length its type cannot have) are kept out
// of the rules and named in Problems, so that they are told once at start
// instead of failing on every message.
#include "image/MqttConfig.h"
#include "runtime/Payload.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::runtime {

struct WillSettings {
    bool enabled = false;
    std::string topic;
    std::string message;
    int qos = 0;
    bool retained = false;
};

struct TlsSettings {
    bool enabled = false;
    bool serverAuthentication = false; // verify the broker against serverCert
    std::string serverCert;            // PEM text: the trust anchor
    bool clientAuthentication = false;
    std::string clientCert;            // PEM texts
    std::string clientKey;
    std::string clientKeyPassword;
};

struct BrokerSettings {
    std::string host; // the address of the broker, without scheme or port
    uint16_t port = 1883;
    std::string clientId;
    uint16_t keepAlive = 0; // seconds
    bool cleanSession = false;
    std::string user;
    std::string password;
    WillSettings will;
    TlsSettings tls;
};

struct PublishRule {
    size_t row = 0; // 1-based row of the publish table
    std::string topic;
    std::string description;
    std::string templ;
    ValueType type = ValueType::String;
    uint32_t position = 0;
    uint32_t length = 0;
    int qos = 0;
    bool retained = false;
    bool onChange = false;
    bool onTimer = false;
    bool onCmd = false;   // kept for reports; the converter does not serve it
    uint32_t timerMs = 0; // period when onTimer
};

struct SubscribeRule {
    size_t row = 0; // 1-based row of the subscribe table
    std::string topic; // a topic filter; may hold + and #
    int qos = 0;
    std::string templ; // the input template
    ValueType type = ValueType::String;
    uint32_t position = 0;
    uint32_t length = 0;
};

struct MqttRules {
    BrokerSettings broker;
    std::vector<PublishRule> publish;
    std::vector<SubscribeRule> subscribe;
    std::vector<std::string> problems; // rows left out, with the reason, one sentence each
};

// The rules of a decoded bank 3 (image::Inspect_Banks gives it).
MqttRules Mqtt_Rules(const image::TMQTT& mqtt);

// The host and port of a broker address as the parameter panel lets it be
// typed: "host", "host:port", "mqtt://host:port/", "tcp://[::1]:1883" ...;
// 'port' is kept when the text names none.
void Split_Broker_Address(std::string_view text, std::string& host, uint16_t& port);

// MQTT topic filter matching: "+" one level, "#" the rest (and the parent
// level); filters starting with a wildcard do not match topics starting with "$".
bool Topic_Matches(std::string_view filter, std::string_view topic);

} // namespace fabrello::runtime
