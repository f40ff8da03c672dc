#pragma once
// The converter's side of the MQTT exchange, without the network: when each
// publish row is due and with which payload, and what a received message
// writes into the data array. The caller owns the clock (milliseconds since
// the configuration started) and the broker connection.
//
// OnChange: a row is due when a byte of its range changed (or was written
// for the first time) after the row's last publish. OnTimer: the row's timer
// ticks every Time ms from the start; at a tick the row is published when
// every byte of its range has been written at least once; ticks missed while
// the caller was late are not made up. A row due both ways is published once.
// OnCMD rows are not served.
#include "runtime/DataArray.h"
#include "runtime/MqttRules.h"
#include "runtime/Payload.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::runtime {

enum class ReceiveOutcome : uint8_t { Written, NoMatch, NotANumber, OutOfRange };

class MqttExchange {
public:
    // Keeps a reference to 'rules', which must outlive the exchange.
    explicit MqttExchange(const MqttRules& rules);

    // Calls publish(rule, payload) for every publish row due at 'nowMs', in
    // row order; 'payload' is valid during the call only. No allocation once
    // the payload buffer has grown to the longest payload.
    template <typename Publish>
    void Collect(const DataArray& array, int64_t nowMs, Publish&& publish);

    // When Collect must run next for a timer (INT64_MAX when no row has one).
    int64_t Next_Timer() const { return m_nextTimer; }

    // Applies a received message: every subscribe row whose filter matches
    // 'topic' matches 'payload' against its template and writes the value at
    // its position. report(rule, outcome) is called for each such row.
    // Returns the number of rows the topic matched.
    template <typename Report>
    size_t Receive(std::string_view topic, std::string_view payload, DataArray& array, Report&& report);

private:
    void markChanged(const DataArray& array);
    bool timerDue(size_t i, const DataArray& array, int64_t nowMs);
    const std::string& render(const PublishRule& rule, const DataArray& array);
    ReceiveOutcome apply(const SubscribeRule& rule, std::string_view payload, DataArray& array);

    const MqttRules& m_rules;
    std::vector<uint64_t> m_lastPublished; // array stamp at each row's last publish
    std::vector<int64_t> m_nextTick;        // each OnTimer row's next tick
    std::vector<uint8_t> m_dirty;           // an OnChange row may be due
    std::vector<uint32_t> m_rowsOfByteStart; // per byte b: rows covering b are
    std::vector<uint32_t> m_rowsOfByte;      //   m_rowsOfByte[start[b] .. start[b+1])
    uint64_t m_seen = 0;                     // array stamp already looked at
    int64_t m_nextTimer = std::numeric_limits<int64_t>::max();
    std::string m_payload;
    std::array<uint8_t, kDataArrayBytes> m_value{};
};

template <typename Publish>
void MqttExchange::Collect(const DataArray& array, int64_t nowMs, Publish&& publish)
{
    // Writes that stored the values already there change nothing.
    const bool changed = array.Last_Change() > m_seen;
    if (!changed && nowMs < m_nextTimer)
        return;
    if (changed)
        markChanged(array);
    const bool timers = nowMs >= m_nextTimer;
    if (timers)
        m_nextTimer = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < m_rules.publish.size(); ++i) {
        const PublishRule& rule = m_rules.publish[i];
        bool due = false;
        if (m_dirty[i]) {
            m_dirty[i] = 0;
            due = array.Changed_Since(rule.position, rule.position + rule.length, m_lastPublished[i]);
        }
        if (rule.onTimer && timers && timerDue(i, array, nowMs))
            due = true;
        if (!due)
            continue;
        m_lastPublished[i] = array.Now();
        publish(rule, std::string_view(render(rule, array)));
    }
}

template <typename Report>
size_t MqttExchange::Receive(std::string_view topic, std::string_view payload, DataArray& array, Report&& report)
{
    size_t rows = 0;
    for (const SubscribeRule& rule : m_rules.subscribe) {
        if (!Topic_Matches(rule.topic, topic))
            continue;
        ++rows;
        report(rule, apply(rule, payload, array));
    }
    return rows;
}

} // namespace fabrello::runtime
