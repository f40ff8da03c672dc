#pragma once
// The converter running its active configuration: ESP3 bytes from a telegram
// source go through the runtime's decoding into the data array, the MQTT
// exchange decides what to publish, and the MQTT client carries it to the
// broker; messages of subscribed topics write into the same array. It all runs
// on one thread of its own (the MQTT client has another for the connection).
// After an update, Reload switches to the new banks: the old connection ends
// as an orderly close, the new one starts, the telegram source stays open.
#include "device/MqttClient.h"
#include "device/TelegramSource.h"
#include "esp3/Frame.h"
#include "runtime/MqttExchange.h"
#include "runtime/MqttRules.h"
#include "runtime/Runtime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace fabrello::device {

struct ConverterOptions {
    std::string broker; // "HOST:PORT" replacing the configured address and port; empty: as configured
    bool verbose = false;
};

struct ConverterCounters {
    uint64_t frames = 0;           // ESP3 frames with good CRCs
    uint64_t published = 0;        // messages handed to the MQTT client
    uint64_t publishDropped = 0;   // QoS 0 without a connection, or refused
    uint64_t received = 0;         // messages of subscribed topics
    uint64_t receivedWritten = 0;  // ... that wrote their value
    uint64_t receivedNoMatch = 0;  // ... whose text did not match the template
    uint64_t receivedRefused = 0;  // ... whose value was no number or out of range
    uint64_t connections = 0;      // successful connections
    uint64_t connectionsLost = 0;
};

class Converter {
public:
    // Takes the source (may be null: subscriptions and timers only). 'log' is
    // called from the converter's threads, one line at a time.
    Converter(std::unique_ptr<TelegramSource> source, ConverterOptions options,
              std::function<void(const std::string&)> log);
    ~Converter(); // Stop()

    // Runs the banks (bank1.bin ... bank3.bin contents) from now on; safe from
    // any thread. A configuration that cannot run is told in the log and
    // leaves the converter idle until the next one.
    void Reload(const std::array<std::string, 3>& banks);
    // Ends the run: the will message as the last word, queued QoS 1 and 2
    // messages delivered (a few seconds at most), then the counters are logged.
    void Stop();

    // The counters so far (all runs since the start).
    ConverterCounters Counters() const;

private:
    struct Run; // one configuration's runtime, rules, exchange and client
    void loop();
    void startRun(const std::array<std::string, 3>& banks);
    void endRun();
    void feed(std::span<const uint8_t> bytes, int64_t nowMs);
    void collect(int64_t nowMs);
    void handleEvents(int64_t nowMs);
    void wake();
    void say(const std::string& line) const;
    int64_t nowMs() const;

    std::unique_ptr<TelegramSource> m_source;
    ConverterOptions m_options;
    std::function<void(const std::string&)> m_log;
    std::unique_ptr<Run> m_run;
    esp3::FrameReader m_reader;
    int m_wakeFd = -1;
    std::chrono::steady_clock::time_point m_start;
    bool m_sourceOpen = true;
    bool m_replayTold = false;
    int64_t m_sourceStart = -1; // when a timed source (a replay) started, ms

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex; // guards what follows
    std::optional<std::array<std::string, 3>> m_pendingBanks;
    ConverterCounters m_counters;
};

} // namespace fabrello::device
