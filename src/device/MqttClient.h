#pragma once
// The converter's MQTT 3.1.1 connection, through libmosquitto (which owns the
// protocol). A thread of its own connects, keeps the connection and, when the
// broker goes away, connects again after 1, 2, 4 ... up to 30 seconds.
// Messages of QoS 1 and 2 are kept until the broker acknowledges them: those
// offered without a connection wait in the client's outbox (up to 100,000),
// those in flight when the connection drops are sent again by libmosquitto
// after the reconnect. QoS 0 messages offered without a connection are dropped.
//
// After every connection the client subscribes the configured topics and,
// when a will is configured, publishes "online" on the will topic with the
// will's QoS and retained flag, so that a retained will message does not
// outlive the converter's return.
#include "device/TlsContext.h"
#include "runtime/MqttRules.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace fabrello::device {

inline constexpr std::string_view kOnlineMessage = "online";

struct MqttEvent {
    enum class Kind { Connected, Lost, Failed, Message };
    Kind kind = Kind::Message;
    std::string text;  // Connected: the broker; Lost, Failed: the reason
    std::string topic; // Message
    std::string payload;
    int qos = 0;
    bool retained = false;
};

struct Subscription {
    std::string topic;
    int qos = 0;
};

class MqttClient {
public:
    // Prepares the connection; 'wake' is called (from the client's thread)
    // whenever events are waiting. Throws fabrello::Error when the TLS
    // material cannot be used or libmosquitto refuses a setting.
    MqttClient(const runtime::BrokerSettings& broker, std::vector<Subscription> subscriptions,
               std::function<void()> wake);
    // Stops the thread and drops the connection without a DISCONNECT: the
    // broker treats it as lost (use Close for an orderly end).
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    void Start();

    // Queues a message; false when it was dropped (QoS 0 without a connection,
    // or refused by libmosquitto). Safe from any thread.
    bool Publish(std::string_view topic, std::string_view payload, int qos, bool retained);

    // Moves the waiting events to 'out' (appended, in order).
    void Take_Events(std::vector<MqttEvent>& out);

    bool Connected() const { return m_connected; }
    // QoS 1 and 2 messages not yet acknowledged by the broker.
    size_t Unacknowledged() const;

    // An orderly end: publishes the will message (when configured) as the
    // converter's last word, waits up to 'limit' for the broker to acknowledge
    // every QoS 1 and 2 message, then disconnects and stops the thread.
    void Close(std::chrono::milliseconds limit);

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onPublish(mosquitto*, void* self, int mid);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onLog(mosquitto*, void* self, int level, const char* text);

    bool publishNow(std::string_view topic, std::string_view payload, int qos, bool retained);
    void run();
    void push(MqttEvent event);
    std::string failureReason(int rc);
    bool sleepFor(std::chrono::milliseconds d); // false when stopped meanwhile

    runtime::BrokerSettings m_broker;
    std::vector<Subscription> m_subscriptions;
    std::function<void()> m_wake;
    std::unique_ptr<TlsContext> m_tls;
    mosquitto* m_mosq = nullptr;
    std::thread m_thread;

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepWake;

    struct Outgoing {
        std::string topic, payload;
        int qos;
        bool retained;
    };
    static constexpr size_t kOutboxLimit = 100000;
    mutable std::mutex m_outboxMutex; // guards m_outbox, m_topic and changes of m_connected; taken before m_mutex
    std::vector<Outgoing> m_outbox;   // QoS 1 and 2 messages offered without a connection
    std::string m_topic;              // the topic being published, zero-terminated

    mutable std::mutex m_mutex; // guards what follows
    std::vector<MqttEvent> m_events;
    std::set<int> m_unacked;     // message IDs of QoS 1 and 2 messages
    std::set<int> m_sentQos0;    // QoS 0 messages not yet written
    std::set<int> m_earlyAcks;   // acknowledged before Publish noted them
    std::string m_lastError;     // libmosquitto's last error line
    std::string m_tlsAlert;      // ... the last one telling a TLS alert from the broker
    std::condition_variable m_ackWake;
};

} // namespace fabrello::device
