/*
 * Keeps the exchange's bookkeeping. The constructor builds a byte-to-row index for OnChange rows
 * and sets the first timer ticks. markChanged uses block stamps, then byte stamps newer than
 * m_seen, to flag rows that may be due. timerDue moves a row's tick forward. render turns a row's
 * bytes into payload text, and apply parses a received value and writes it into the array.
 */
#include "runtime/MqttExchange.h"

#include <algorithm>

namespace fabrello::runtime {

MqttExchange::MqttExchange(const MqttRules& rules)
    : m_rules(rules),
      m_lastPublished(rules.publish.size(), 0),
      m_nextTick(rules.publish.size(), 0),
      m_dirty(rules.publish.size(), 0),
      m_rowsOfByteStart(kDataArrayBytes + 1, 0)
{
    // The rows covering each byte, so that a change is traced to its rows
    // without walking every row's range.
    for (const PublishRule& r : rules.publish)
        if (r.onChange)
            for (uint32_t b = r.position; b < r.position + r.length; ++b)
                ++m_rowsOfByteStart[b + 1];
    // The counts in start[b + 1] become a prefix sum. For example, row 0 covering bytes 0 and 1
    // and row 1 covering byte 1 give start = 0, 1, 3, ..., so byte 1's rows sit in slots 1 and 2.
    for (size_t b = 0; b < kDataArrayBytes; ++b)
        m_rowsOfByteStart[b + 1] += m_rowsOfByteStart[b];
    m_rowsOfByte.resize(m_rowsOfByteStart[kDataArrayBytes]);
    // fill is a write cursor for each byte, starting at its first slot, so rows land in row order
    // within each byte.
    std::vector<uint32_t> fill(m_rowsOfByteStart.begin(), m_rowsOfByteStart.end() - 1);
    for (uint32_t i = 0; i < rules.publish.size(); ++i) {
        const PublishRule& r = rules.publish[i];
        if (r.onChange)
            for (uint32_t b = r.position; b < r.position + r.length; ++b)
                m_rowsOfByte[fill[b]++] = i;
        if (r.onTimer) {
            // A timer's first tick is one period after the start at 0 ms, not at 0 ms.
            m_nextTick[i] = r.timerMs;
            m_nextTimer = std::min<int64_t>(m_nextTimer, r.timerMs);
        }
    }
}

void MqttExchange::markChanged(const DataArray& array)
{
    for (size_t block = 0; block < kDataArrayBlocks; ++block) {
        // A block whose latest change is no newer than m_seen is skipped without reading its
        // bytes.
        if (array.Block_Stamp(block) <= m_seen)
            continue;
        const size_t end = std::min(kDataArrayBytes, (block + 1) * kDataArrayBlockBytes);
        for (size_t b = block * kDataArrayBlockBytes; b < end; ++b)
            if (array.Stamp(b) > m_seen)
                for (uint32_t k = m_rowsOfByteStart[b]; k < m_rowsOfByteStart[b + 1]; ++k)
                    m_dirty[m_rowsOfByte[k]] = 1;
    }
    // After this, later calls look only at stamps newer than Now().
    m_seen = array.Now();
}

bool MqttExchange::timerDue(size_t i, const DataArray& array, int64_t nowMs)
{
    const PublishRule& rule = m_rules.publish[i];
    bool due = false;
    if (nowMs >= m_nextTick[i]) {
        due = true;
        const int64_t period = rule.timerMs;
        // Jumps past every missed tick. With the tick at 1000, a period of 300 and now at 1750,
        // the tick becomes 1000 + (750 / 300 + 1) * 300 = 1900. The period is positive because
        // Mqtt_Rules turns OnTimer on only when Timer > 0.
        m_nextTick[i] += ((nowMs - m_nextTick[i]) / period + 1) * period;
    }
    // Collect reset m_nextTimer before the loop, so this rebuilds the minimum over the timer rows
    // it visits.
    m_nextTimer = std::min(m_nextTimer, m_nextTick[i]);
    // The tick is used up even when the range is not all written yet; the row then waits for its
    // next tick.
    return due && array.All_Written(rule.position, rule.position + rule.length);
}

const std::string& MqttExchange::render(const PublishRule& rule, const DataArray& array)
{
    m_payload.clear();
    Render_Payload(rule.templ, rule.type, array.Bytes().subspan(rule.position, rule.length), m_payload);
    return m_payload;
}

ReceiveOutcome MqttExchange::apply(const SubscribeRule& rule, std::string_view payload, DataArray& array)
{
    const auto text = Match_Template(rule.templ, payload);
    if (!text)
        return ReceiveOutcome::NoMatch;
    // The reused buffer takes rule.length bytes, which fits because kept rows lie within the data
    // array's size.
    const std::span<uint8_t> value(m_value.data(), rule.length);
    switch (Parse_Value(rule.type, *text, value)) {
    case ParseStatus::NotANumber:
        return ReceiveOutcome::NotANumber;
    case ParseStatus::OutOfRange:
        return ReceiveOutcome::OutOfRange;
    case ParseStatus::Ok:
        break;
    }
    // The rules keep only rows inside the array, so the write cannot be refused.
    array.Write_Bytes(rule.position, value);
    return ReceiveOutcome::Written;
}

} // namespace fabrello::runtime
