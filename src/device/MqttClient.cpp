/*
 * Runs one libmosquitto connection on a thread of its own. The constructor configures the handle
 * and registers static callbacks that find the client again through the user-data pointer; Start
 * launches run, which connects, loops and reconnects with doubling delays. The loop and the
 * callbacks it invokes hand results to the owner as MqttEvent values queued under m_mutex, each
 * followed by a call of the wake function, and the owner drains them with Take_Events. Publish
 * either passes a message to libmosquitto or parks QoS 1 and 2 ones in the outbox under
 * m_outboxMutex, which onConnect flushes after subscribing. Message IDs move between m_unacked,
 * m_sentQos0 and m_earlyAcks so that an acknowledgement is matched whichever of publishNow and
 * onPublish runs first.
 */
#include "device/MqttClient.h"

#include "base/Error.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace fabrello::device {

namespace {

// Library-wide initialisation runs once per process, however many clients are made.
std::once_flag g_libInit;

// run waits 1, 2, 4, 8 and 16 seconds between attempts, then 30 seconds (32 capped) for every
// later one.
constexpr auto kFirstRetry = std::chrono::seconds(1);
constexpr auto kLastRetry = std::chrono::seconds(30);

// Used only while the constructor configures the handle, where the catch frees the handle before
// the Error propagates.
void check(int rc, const char* what)
{
    if (rc != MOSQ_ERR_SUCCESS)
        throw Error(std::string("The MQTT client refuses ") + what + ": " + mosquitto_strerror(rc));
}

} // namespace

MqttClient::MqttClient(const runtime::BrokerSettings& broker, std::vector<Subscription> subscriptions,
                       std::function<void()> wake)
    : m_broker(broker), m_subscriptions(std::move(subscriptions)), m_wake(std::move(wake))
{
    std::call_once(g_libInit, [] { mosquitto_lib_init(); });
    if (m_broker.tls.enabled)
        m_tls = std::make_unique<TlsContext>(m_broker.tls, m_broker.host);

    // MQTT 3.1.1 wants a client ID for a kept session; without one the
    // library makes one up, which only a clean session may use.
    const bool clean = m_broker.cleanSession || m_broker.clientId.empty();
    // Passing 'this' as user data is how every static callback reaches the client, so the object
    // must stay where it is while the handle lives (copying is deleted).
    m_mosq = mosquitto_new(m_broker.clientId.empty() ? nullptr : m_broker.clientId.c_str(), clean, this);
    // mosquitto_new reports its failure through errno, hence strerror.
    if (!m_mosq)
        throw Error(std::string("The MQTT client cannot be made: ") + std::strerror(errno));
    // A throwing constructor runs no destructor, so the handle is freed here before rethrowing.
    try {
        // Publish and Close call into the library from threads other than the one running
        // mosquitto_loop.
        check(mosquitto_threaded_set(m_mosq, true), "to be used from two threads");
        check(mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311), "MQTT 3.1.1");
        if (!m_broker.user.empty())
            check(mosquitto_username_pw_set(m_mosq, m_broker.user.c_str(),
                                            m_broker.password.empty() ? nullptr : m_broker.password.c_str()),
                  "the user name");
        if (m_broker.will.enabled)
            check(mosquitto_will_set(m_mosq, m_broker.will.topic.c_str(), int(m_broker.will.message.size()),
                                     m_broker.will.message.data(), m_broker.will.qos, m_broker.will.retained),
                  "the will");
        if (m_tls) {
            check(mosquitto_void_option(m_mosq, MOSQ_OPT_SSL_CTX, m_tls->Context()), "the TLS context");
            // With 0 the library uses the supplied context as configured instead of adding its own
            // default settings to it.
            check(mosquitto_int_option(m_mosq, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0), "the TLS context");
        }
    } catch (...) {
        mosquitto_destroy(m_mosq);
        throw;
    }
    mosquitto_connect_callback_set(m_mosq, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttClient::onDisconnect);
    mosquitto_publish_callback_set(m_mosq, &MqttClient::onPublish);
    mosquitto_message_callback_set(m_mosq, &MqttClient::onMessage);
    mosquitto_log_callback_set(m_mosq, &MqttClient::onLog);
}

MqttClient::~MqttClient()
{
    // The flag is set before the notify so a backoff sleep in run sees it at once; the handle is
    // destroyed only after the join, so no callback can still be using it.
    m_stop = true;
    m_sleepWake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    mosquitto_destroy(m_mosq);
}

void MqttClient::Start()
{
    // Call once: assigning over a still joinable std::thread terminates the program.
    m_thread = std::thread([this] { run(); });
}

void MqttClient::run()
{
    // The first attempt passes host, port and keepalive; later ones use mosquitto_reconnect, which
    // reuses them. lastFailure holds the last reported reason so repeats can be suppressed.
    auto retry = std::chrono::milliseconds(kFirstRetry);
    bool first = true;
    std::string lastFailure;
    const std::string where = m_broker.host + ":" + std::to_string(m_broker.port);
    while (!m_stop) {
        int rc = first ? mosquitto_connect(m_mosq, m_broker.host.c_str(), m_broker.port, m_broker.keepAlive)
                       : mosquitto_reconnect(m_mosq);
        first = false;
        bool reached = false;
        // Each mosquitto_loop call waits at most 100 ms, so m_stop is noticed within about that
        // time. 'reached' keeps the fact that CONNACK arrived even when onDisconnect has cleared
        // m_connected before the loop returns an error.
        while (rc == MOSQ_ERR_SUCCESS && !m_stop) {
            rc = mosquitto_loop(m_mosq, 100, 1);
            reached = reached || m_connected;
        }
        if (m_stop)
            break;
        bool wasConnected;
        {
            std::lock_guard lock(m_outboxMutex);
            // Cleared under the outbox lock, so a Publish that checks m_connected under the same
            // lock parks QoS 1 and 2 messages from here on.
            wasConnected = m_connected.exchange(false);
        }
        const std::string why = failureReason(rc);
        // A connection that was up resets the wait to 1 s and forgets the last reason, so the next
        // failure is reported again even if its text is the same.
        if (wasConnected || reached) {
            retry = kFirstRetry;
            lastFailure.clear();
            push({MqttEvent::Kind::Lost, "Connection to " + where + " lost: " + why, {}, {}, 0, false});
        } else if (why != lastFailure) {
            // Each new reason once; the same one again at every attempt would drown the log.
            lastFailure = why;
            push({MqttEvent::Kind::Failed, "No connection to " + where + ": " + why, {}, {}, 0, false});
        }
        if (!sleepFor(retry))
            break;
        // Example: after a 16 s wait retry doubles to 32 s and is capped at 30 s.
        retry = std::min<std::chrono::milliseconds>(retry * 2, kLastRetry);
    }
}

std::string MqttClient::failureReason(int rc)
{
    // Stored texts are taken and cleared here, so the next attempt starts without stale reasons.
    // The checks run from the most specific cause to the library's generic text.
    std::string tlsRefusal = m_tls ? m_tls->Take_Refusal() : std::string();
    std::string logged, alert;
    {
        std::lock_guard lock(m_mutex);
        logged = std::exchange(m_lastError, {});
        alert = std::exchange(m_tlsAlert, {});
    }
    if (!tlsRefusal.empty())
        return "the broker's certificate was refused: " + tlsRefusal;
    // The broker answers a client certificate it refuses with a TLS alert.
    if (alert.find("alert certificate expired") != std::string::npos)
        return "the broker refused the converter's client certificate: it has expired";
    if (alert.find("alert certificate revoked") != std::string::npos)
        return "the broker refused the converter's client certificate: it has been revoked";
    if (alert.find("certificate") != std::string::npos || alert.find("unknown ca") != std::string::npos)
        return "the broker refused the converter's client certificate (" + alert + ")";
    // MOSQ_ERR_ERRNO means the cause lies in errno, left by the failed system call.
    if (rc == MOSQ_ERR_ERRNO)
        return std::strerror(errno);
    if (rc == MOSQ_ERR_CONN_REFUSED || rc == MOSQ_ERR_AUTH)
        return "the broker refused the connection (" + (logged.empty() ? std::string(mosquitto_strerror(rc)) : logged)
            + ")";
    if (!logged.empty())
        return std::string(mosquitto_strerror(rc)) + " (" + logged + ")";
    return mosquitto_strerror(rc);
}

bool MqttClient::sleepFor(std::chrono::milliseconds d)
{
    std::unique_lock lock(m_sleepMutex);
    // wait_for with a predicate returns true when m_stop became true, so the result is false for a
    // stop and true once the full wait elapsed.
    return !m_sleepWake.wait_for(lock, d, [this] { return m_stop.load(); });
}

void MqttClient::push(MqttEvent event)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    // The wake function is called without m_mutex held, so it may call Take_Events directly.
    if (m_wake)
        m_wake();
}

void MqttClient::onConnect(mosquitto* mosq, void* p, int rc)
{
    auto* self = static_cast<MqttClient*>(p);
    // A refused CONNACK: its text is kept for failureReason and m_connected stays false.
    if (rc != 0) {
        std::lock_guard lock(self->m_mutex);
        self->m_lastError = mosquitto_connack_string(rc);
        return;
    }
    // Setting m_connected and flushing the outbox under one lock keeps a concurrent Publish from
    // slipping between them, so parked messages go out before newer ones. Subscriptions are
    // renewed on each connection because a clean session forgets them.
    std::lock_guard lock(self->m_outboxMutex);
    self->m_connected = true;
    for (const Subscription& s : self->m_subscriptions)
        mosquitto_subscribe(mosq, nullptr, s.topic.c_str(), s.qos);
    const auto& will = self->m_broker.will;
    // Publishing "online" with the will's flags replaces a retained will left by an earlier loss.
    if (will.enabled)
        self->publishNow(will.topic, kOnlineMessage, will.qos, will.retained);
    for (const Outgoing& m : self->m_outbox)
        self->publishNow(m.topic, m.payload, m.qos, m.retained);
    self->m_outbox.clear();
    // push takes m_mutex while m_outboxMutex is held, matching the documented lock order.
    self->push({MqttEvent::Kind::Connected, self->m_broker.host + ":" + std::to_string(self->m_broker.port), {}, {},
                0, false});
}

void MqttClient::onDisconnect(mosquitto*, void* p, int)
{
    auto* self = static_cast<MqttClient*>(p);
    std::lock_guard lock(self->m_outboxMutex);
    self->m_connected = false;
}

void MqttClient::onPublish(mosquitto*, void* p, int mid)
{
    auto* self = static_cast<MqttClient*>(p);
    {
        std::lock_guard lock(self->m_mutex);
        // An ID in neither set has not been recorded by publishNow yet; it is remembered so
        // publishNow drops it instead of waiting for an acknowledgement that already came.
        if (self->m_unacked.erase(mid) == 0 && self->m_sentQos0.erase(mid) == 0)
            self->m_earlyAcks.insert(mid);
    }
    // Wakes Close, which waits for m_unacked to empty.
    self->m_ackWake.notify_all();
}

void MqttClient::onMessage(mosquitto*, void* p, const mosquitto_message* m)
{
    auto* self = static_cast<MqttClient*>(p);
    MqttEvent e;
    e.kind = MqttEvent::Kind::Message;
    e.topic = m->topic;
    // Copied by length, so payloads containing zero bytes arrive whole.
    e.payload.assign(static_cast<const char*>(m->payload), size_t(m->payloadlen));
    e.qos = m->qos;
    e.retained = m->retain;
    self->push(std::move(e));
}

void MqttClient::onLog(mosquitto*, void* p, int level, const char* text)
{
    // Only error lines are kept. A line with " alert " is kept separately too, because later error
    // lines overwrite m_lastError before failureReason reads it.
    if (!(level & MOSQ_LOG_ERR))
        return;
    auto* self = static_cast<MqttClient*>(p);
    std::lock_guard lock(self->m_mutex);
    self->m_lastError = text;
    if (std::strstr(text, " alert "))
        self->m_tlsAlert = text;
}

bool MqttClient::Publish(std::string_view topic, std::string_view payload, int qos, bool retained)
{
    std::lock_guard lock(m_outboxMutex);
    if (!m_connected) {
        // libmosquitto takes messages only while connected; QoS 1 and 2 ones
        // wait here for the next connection.
        if (qos == 0 || m_outbox.size() >= kOutboxLimit)
            return false;
        m_outbox.push_back({std::string(topic), std::string(payload), qos, retained});
        return true;
    }
    return publishNow(topic, payload, qos, retained);
}

bool MqttClient::publishNow(std::string_view topic, std::string_view payload, int qos, bool retained)
{
    int mid = 0;
    // Every caller holds m_outboxMutex, which guards this shared buffer.
    m_topic.assign(topic); // libmosquitto wants the topic zero-terminated
    const int rc =
        mosquitto_publish(m_mosq, &mid, m_topic.c_str(), int(payload.size()), payload.data(), qos, retained);
    if (rc != MOSQ_ERR_SUCCESS)
        return false;
    // The acknowledgement may have come back on the client's thread already.
    std::lock_guard lock(m_mutex);
    // When onPublish already reported this ID, the early mark is consumed and nothing waits for
    // it.
    if (m_earlyAcks.erase(mid) == 0)
        (qos > 0 ? m_unacked : m_sentQos0).insert(mid);
    return true;
}

void MqttClient::Take_Events(std::vector<MqttEvent>& out)
{
    std::lock_guard lock(m_mutex);
    for (auto& e : m_events)
        out.push_back(std::move(e));
    m_events.clear();
}

size_t MqttClient::Unacknowledged() const
{
    // Both locks in the documented order, so the outbox and unacknowledged IDs are counted at the
    // same moment.
    std::lock_guard outbox(m_outboxMutex);
    std::lock_guard lock(m_mutex);
    return m_unacked.size() + m_outbox.size();
}

void MqttClient::Close(std::chrono::milliseconds limit)
{
    // Without a running thread or a connection there is nothing to flush, and only the stop
    // sequence runs.
    if (m_thread.joinable() && m_connected) {
        const auto& will = m_broker.will;
        if (will.enabled)
            Publish(will.topic, will.message, will.qos, will.retained);
        std::unique_lock lock(m_mutex);
        // The wait also ends when the connection drops, since no acknowledgement can then arrive.
        m_ackWake.wait_for(lock, limit, [this] { return m_unacked.empty() || !m_connected; });
        lock.unlock();
        // A QoS 0 message may still sit in libmosquitto's queue: let the loop write it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        mosquitto_disconnect(m_mosq);
        // A second pause gives the loop thread time with the disconnection before m_stop ends run.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Same stop sequence as the destructor; afterwards the thread is no longer joinable, so the
    // destructor skips the join.
    m_stop = true;
    m_sleepWake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace fabrello::device
