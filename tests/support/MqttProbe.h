#pragma once
// A test's own MQTT client (libmosquitto, its own thread): it subscribes to
// topic filters and keeps every message with its topic, payload, QoS,
// retained flag and arrival time; it also publishes. With a client ID and
// clean = false it keeps its session across a broker restart.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

namespace fabrello::test {

struct ProbeMessage {
    std::string topic, payload;
    int qos = 0;
    bool retained = false;
    std::chrono::steady_clock::time_point at;
};

class MqttProbe {
public:
    // Connects to 127.0.0.1:port and subscribes 'filters' with 'qos'; waits
    // until the subscription is acknowledged (throws std::runtime_error after
    // ten seconds without).
    MqttProbe(uint16_t port, std::vector<std::string> filters, int qos = 1, std::string clientId = {},
              bool clean = true);
    ~MqttProbe();
    MqttProbe(const MqttProbe&) = delete;
    MqttProbe& operator=(const MqttProbe&) = delete;

    void Publish(const std::string& topic, const std::string& payload, int qos = 1, bool retained = false);

    std::vector<ProbeMessage> Messages() const;
    std::vector<ProbeMessage> Messages_On(const std::string& topic) const;
    // Waits until 'done' holds for the messages received so far; false after 'limit'.
    bool Wait_For(const std::function<bool(const std::vector<ProbeMessage>&)>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits until 'count' messages arrived on 'topic'.
    bool Wait_For_Count(const std::string& topic, size_t count,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    mosquitto* m_mosq = nullptr;
    std::vector<std::string> m_filters;
    int m_qos = 1;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ProbeMessage> m_messages;
    int m_subscribed = 0;
};

} // namespace fabrello::test
