/*
 * Wraps one libmosquitto client whose network thread, started by mosquitto_loop_start, runs the
 * connect, subscribe and message callbacks while test threads read the results. The callbacks
 * reach the probe through the user-data pointer given to mosquitto_new. They share m_messages and
 * m_subscribed with the readers under m_mutex and signal m_changed after each change. The
 * constructor returns only once every filter is acknowledged, so a test can publish straight away
 * without losing messages to a late subscription. Wait_For and Wait_For_Count then block on the
 * same condition variable until the received messages satisfy a predicate.
 */
#include "MqttProbe.h"

#include <mosquitto.h>

#include <stdexcept>

namespace fabrello::test {

MqttProbe::MqttProbe(uint16_t port, std::vector<std::string> filters, int qos, std::string clientId, bool clean)
    : m_filters(std::move(filters)), m_qos(qos)
{
    mosquitto_lib_init();
    // this becomes the user data that each callback casts back; an empty ID passes nullptr so the
    // library picks one.
    m_mosq = mosquitto_new(clientId.empty() ? nullptr : clientId.c_str(), clean, this);
    if (!m_mosq)
        throw std::runtime_error("mosquitto_new failed");
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Reconnects after exactly one second with no backoff, for example while a broker restarts.
    mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
    // Runs after every successful connect, reconnects included, so the subscriptions are renewed;
    // a refused connect (rc nonzero) subscribes nothing.
    mosquitto_connect_callback_set(m_mosq, [](mosquitto* m, void* p, int rc) {
        auto* self = static_cast<MqttProbe*>(p);
        if (rc != 0)
            return;
        for (const auto& f : self->m_filters)
            mosquitto_subscribe(m, nullptr, f.c_str(), self->m_qos);
    });
    // One acknowledgement arrives per filter, since each filter is subscribed by its own call; the
    // constructor waits for this count to reach the number of filters.
    mosquitto_subscribe_callback_set(m_mosq, [](mosquitto*, void* p, int, int, const int*) {
        auto* self = static_cast<MqttProbe*>(p);
        std::lock_guard lock(self->m_mutex);
        ++self->m_subscribed;
        self->m_changed.notify_all();
    });
    // Copies topic and payload out of the message, because the library frees it after the
    // callback, and stamps the arrival time before taking the lock.
    mosquitto_message_callback_set(m_mosq, [](mosquitto*, void* p, const mosquitto_message* m) {
        auto* self = static_cast<MqttProbe*>(p);
        ProbeMessage pm{m->topic, std::string(static_cast<const char*>(m->payload), size_t(m->payloadlen)), m->qos,
                        m->retain, std::chrono::steady_clock::now()};
        std::lock_guard lock(self->m_mutex);
        self->m_messages.push_back(std::move(pm));
        self->m_changed.notify_all();
    });
    if (mosquitto_connect(m_mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS
        || mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(m_mosq);
        throw std::runtime_error("the probe cannot connect to 127.0.0.1:" + std::to_string(port));
    }
    // With no filters the predicate holds at once and nothing is waited for.
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::seconds(10),
                            [&] { return m_subscribed >= int(m_filters.size()); })) {
        lock.unlock();
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, true);
        mosquitto_destroy(m_mosq);
        throw std::runtime_error("the probe's subscription was not acknowledged");
    }
}

MqttProbe::~MqttProbe()
{
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(m_mosq);
}

void MqttProbe::Publish(const std::string& topic, const std::string& payload, int qos, bool retained)
{
    mosquitto_publish(m_mosq, nullptr, topic.c_str(), int(payload.size()), payload.data(), qos, retained);
}

std::vector<ProbeMessage> MqttProbe::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<ProbeMessage> MqttProbe::Messages_On(const std::string& topic) const
{
    std::vector<ProbeMessage> out;
    std::lock_guard lock(m_mutex);
    for (const auto& m : m_messages)
        if (m.topic == topic)
            out.push_back(m);
    return out;
}

bool MqttProbe::Wait_For(const std::function<bool(const std::vector<ProbeMessage>&)>& done,
                         std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return done(m_messages); });
}

bool MqttProbe::Wait_For_Count(const std::string& topic, size_t count, std::chrono::milliseconds limit)
{
    return Wait_For(
        [&](const std::vector<ProbeMessage>& all) {
            size_t n = 0;
            for (const auto& m : all)
                n += m.topic == topic;
            return n >= count;
        },
        limit);
}

} // namespace fabrello::test
