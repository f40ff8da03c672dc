/*
 * Runs one configuration at a time on a thread of its own. loop waits on an eventfd and on the
 * telegram source, feeds source bytes through the ESP3 frame reader into the runtime, and lets the
 * MQTT exchange publish through the client after each frame, on every pass and after broker
 * events. Reload and Stop only store banks under m_mutex or set m_stop, then write the eventfd, so
 * m_run, m_reader and the source are used by the loop thread alone. The counters are the state
 * read from outside, always under m_mutex.
 */
#include "device/Converter.h"

#include "base/Error.h"
#include "base/Text.h"
#include "image/Inspector.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

namespace fabrello::device {

namespace {

// Texts for the verbose log of received messages; a value outside the four outcomes gives an empty
// text.
const char* outcomeText(runtime::ReceiveOutcome o)
{
    switch (o) {
    case runtime::ReceiveOutcome::Written:
        return "written";
    case runtime::ReceiveOutcome::NoMatch:
        return "ignored: the text does not match the template";
    case runtime::ReceiveOutcome::NotANumber:
        return "ignored: no value of the row's type";
    case runtime::ReceiveOutcome::OutOfRange:
        return "ignored: the value is out of range";
    }
    return "";
}

} // namespace

// Everything tied to one configuration, replaced as a whole by the next Reload. The event vector
// is kept here so its storage is reused between calls.
struct Converter::Run {
    std::unique_ptr<runtime::Runtime> runtime;
    runtime::MqttRules rules;
    std::unique_ptr<runtime::MqttExchange> exchange;
    std::unique_ptr<MqttClient> client;
    std::vector<MqttEvent> events;
};

Converter::Converter(std::unique_ptr<TelegramSource> source, ConverterOptions options,
                     std::function<void(const std::string&)> log)
    : m_source(std::move(source)), m_options(std::move(options)), m_log(std::move(log))
{
    // Non-blocking, so neither wake nor the drain in loop ever blocks. Each write adds to the
    // counter and one read empties it, so several wake-ups before the loop looks count as one.
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0)
        throw Error("The converter cannot make its wake-up descriptor");
    m_start = std::chrono::steady_clock::now();
    // A null source is marked closed from the start, which keeps every later use of m_source
    // behind m_sourceOpen.
    m_sourceOpen = m_source != nullptr;
    // The thread starts last, once every member it reads has been set.
    m_thread = std::thread([this] { loop(); });
}

Converter::~Converter()
{
    Stop();
    ::close(m_wakeFd);
}

void Converter::say(const std::string& line) const
{
    if (m_log)
        m_log(line);
}

int64_t Converter::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
}

void Converter::wake()
{
    const uint64_t one = 1;
    // The result is ignored: a write that fails because the counter is full still leaves a wake-up
    // pending.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void Converter::Reload(const std::array<std::string, 3>& banks)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the latest banks are kept, so when two Reloads come before the loop looks, only the
        // second runs.
        m_pendingBanks = banks;
    }
    wake();
}

void Converter::Stop()
{
    // A second call, such as the destructor's after an explicit Stop, returns here.
    if (!m_thread.joinable())
        return;
    m_stop = true;
    wake();
    m_thread.join();
    // Read after the join, so the totals include everything up to the final endRun.
    const ConverterCounters c = Counters();
    say("Counters: " + std::to_string(c.frames) + " frames, " + std::to_string(c.published) + " published, "
        + std::to_string(c.publishDropped) + " not published (no connection), " + std::to_string(c.received)
        + " received (" + std::to_string(c.receivedWritten) + " written, " + std::to_string(c.receivedNoMatch)
        + " not matching, " + std::to_string(c.receivedRefused) + " out of range or no value), "
        + std::to_string(c.connections) + " connections, " + std::to_string(c.connectionsLost) + " lost");
}

ConverterCounters Converter::Counters() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}

void Converter::startRun(const std::array<std::string, 3>& banks)
{
    // The old run is closed first, so a configuration that fails below leaves no earlier
    // connection running and the converter idle.
    endRun();
    auto run = std::make_unique<Run>();
    try {
        // An empty bank string is passed as an absent bank.
        image::InspectReport report = image::Inspect_Banks(
            banks[0].empty() ? std::nullopt : std::optional<std::string_view>(banks[0]),
            banks[1].empty() ? std::nullopt : std::optional<std::string_view>(banks[1]),
            banks[2].empty() ? std::nullopt : std::optional<std::string_view>(banks[2]));
        if (!report.Present[2])
            throw Error("there is no bank 3 (MQTT configuration)");
        run->rules = runtime::Mqtt_Rules(report.MQTT);
        run->runtime = std::make_unique<runtime::Runtime>(std::move(report));
        // The --broker value replaces the configured host and port before the empty-host check, so
        // it can supply a broker the banks lack.
        if (!m_options.broker.empty())
            runtime::Split_Broker_Address(m_options.broker, run->rules.broker.host, run->rules.broker.port);
        if (run->rules.broker.host.empty())
            throw Error("no broker is configured (give one with --broker HOST:PORT)");
        for (const std::string& p : run->rules.problems)
            say(p);
        std::vector<Subscription> subs;
        for (const auto& s : run->rules.subscribe)
            subs.push_back({s.topic, s.qos});
        run->exchange = std::make_unique<runtime::MqttExchange>(run->rules);
        run->client = std::make_unique<MqttClient>(run->rules.broker, std::move(subs), [this] { wake(); });
    } catch (const Error& e) {
        say(std::string("The converter cannot run this configuration: ") + e.what());
        return;
    }
    // Counts the rows whose only trigger is a command: onCmd set, with neither onChange nor
    // onTimer.
    size_t onCmd = 0;
    for (const auto& p : run->rules.publish)
        onCmd += p.onCmd && !p.onChange && !p.onTimer;
    say("Converter: " + std::to_string(run->rules.publish.size()) + " publish rows, "
        + std::to_string(run->rules.subscribe.size()) + " subscriptions, broker " + run->rules.broker.host + ":"
        + std::to_string(run->rules.broker.port) + (run->rules.broker.tls.enabled ? " (TLS)" : "")
        + (m_source ? ", telegrams from " + m_source->Describe() : std::string()));
    if (onCmd)
        say(std::to_string(onCmd) + " publish row(s) publish on command only, which the simulation does not do");
    // The client starts before the run is stored; its callback only writes the eventfd, so it may
    // fire at once.
    run->client->Start();
    m_run = std::move(run);
}

void Converter::endRun()
{
    if (!m_run)
        return;
    // Events that arrived before the close are counted and logged first.
    handleEvents(nowMs());
    if (m_run->client)
        m_run->client->Close(std::chrono::seconds(5));
    m_run.reset();
}

void Converter::loop()
{
    std::array<uint8_t, 4096> buf;
    while (!m_stop) {
        std::optional<std::array<std::string, 3>> banks;
        {
            std::lock_guard lock(m_mutex);
            // The swap takes the pending banks and leaves m_pendingBanks empty in one locked step.
            banks.swap(m_pendingBanks);
        }
        if (banks)
            startRun(*banks);

        int64_t now = nowMs();
        int64_t due = std::numeric_limits<int64_t>::max();
        if (m_run)
            due = m_run->exchange->Next_Timer();
        const bool running = m_run != nullptr;
        // A replay starts with the first connection, so that none of its
        // messages is lost to a broker not reached yet.
        const bool timed = m_sourceOpen && m_source->Timed();
        // The replay clock starts at the first pass that sees a connection. m_sourceStart is never
        // reset, so later reloads keep that start.
        if (timed && m_sourceStart < 0 && running && m_run->client->Connected())
            m_sourceStart = now;
        // An untimed source is read as soon as a run exists; a timed one waits until its start is
        // set.
        const bool sourceLive = m_sourceOpen && running && (!timed || m_sourceStart >= 0);
        // A timed source's Next_Due counts from its start, so adding m_sourceStart puts it on the
        // loop's clock; the maximum means nothing more is due.
        if (sourceLive && timed && m_source->Next_Due() != std::numeric_limits<int64_t>::max())
            due = std::min(due, m_source->Next_Due() + m_sourceStart);
        if (sourceLive && !timed)
            due = std::min(due, m_source->Next_Due()); // a transceiver to connect again
        if (timed && m_sourceStart < 0 && running)
            due = std::min(due, now + 20); // look again for the connection soon
        // The wait is never negative and at most one second. For example, due 1500 and now 1200
        // give 300 ms, and a due time already past gives 0, a poll that returns at once.
        const int64_t wait = std::clamp<int64_t>(due - now, 0, 1000);
        // poll ignores a descriptor of -1, so besides the eventfd only a live untimed source is
        // watched.
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {-1, POLLIN, 0}};
        if (sourceLive && !timed)
            fds[1].fd = m_source->Fd();
        ::poll(fds, 2, int(wait));
        if (fds[0].revents & POLLIN) {
            uint64_t n;
            // The read empties the eventfd counter, so the next poll blocks again.
            [[maybe_unused]] const ssize_t r = ::read(m_wakeFd, &n, sizeof n);
        }
        now = nowMs();
        if (!m_run)
            continue;
        handleEvents(now);
        // A replay's times are relative to its start; any other source uses the loop clock.
        const int64_t sourceNow = timed ? now - m_sourceStart : now;
        if (sourceLive && ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) || m_source->Next_Due() <= sourceNow)) {
            // Records whether an untimed source was disconnected, so a reconnection can be logged
            // after the reads.
            const bool wasDown = !timed && m_source->Fd() < 0;
            try {
                // A replay played as fast as possible is taken in slices, so
                // that broker events and timers are served in between.
                for (int slice = 0; slice < 16 && !m_stop; ++slice) {
                    const size_t n = m_source->Read(buf, sourceNow);
                    if (n == 0) {
                        // A serial line without a peer reports a hang-up
                        // without bytes: wait a little instead of spinning.
                        if (slice == 0 && (fds[1].revents & POLLHUP))
                            ::poll(nullptr, 0, 50);
                        break;
                    }
                    feed(std::span<const uint8_t>(buf.data(), n), now);
                }
            } catch (const SourceInterrupted& e) {
                // The source connects again by itself; a frame cut short
                // by the loss is not completed by other bytes.
                say(e.what());
                m_reader.Drop_Partial();
            } catch (const Error& e) {
                say(e.what());
                // Any other source error closes the source for good. m_sourceOpen is never set
                // again, so later runs go on without telegrams.
                m_sourceOpen = false;
            }
            if (wasDown && m_source->Fd() >= 0)
                say("Connected again: " + m_source->Describe());
            // Logged once, when a source reports it is finished.
            if (m_sourceOpen && m_source->Finished() && !m_replayTold) {
                m_replayTold = true;
                say("Replay finished: " + std::to_string(Counters().frames) + " frames");
            }
        }
        // Runs on every pass so that timer publications go out even without frames.
        collect(now);
    }
    endRun();
}

void Converter::feed(std::span<const uint8_t> bytes, int64_t nowMs)
{
    while (!bytes.empty()) {
        // Read reports in 'taken' how many bytes it consumed. The loop goes on until the span is
        // used up, and only a completed frame reaches the runtime.
        size_t taken = 0;
        const auto event = m_reader.Read(bytes, taken);
        bytes = bytes.subspan(taken);
        if (event != esp3::FrameReader::Event::Frame)
            continue;
        const auto& report = m_run->runtime->Feed(m_reader.Current());
        {
            std::lock_guard lock(m_mutex);
            ++m_counters.frames;
        }
        if (m_options.verbose) {
            std::string line = "telegram ";
            if (report.Telegram) {
                line += hex(report.Telegram->Sender, 8) + " RORG " + hex(report.Telegram->Rorg, 2) + " status "
                    + hex(report.Telegram->Status, 2) + " " + std::to_string(report.Telegram->Dbm) + " dBm: ";
            }
            line += runtime::Outcome_Text(report.What);
            say(line);
            const auto& array = m_run->runtime->Array();
            for (const auto& v : report.Variables)
                if (v.Status == runtime::VarStatus::Written && v.Write.changed) {
                    // Lists the changed bytes, with end exclusive: first 4 and end 6 give "array
                    // 4-5:" and two hex bytes, while a single byte shows no range.
                    std::string bytesText = "array " + std::to_string(v.Write.first);
                    if (v.Write.end - v.Write.first > 1)
                        bytesText += "-" + std::to_string(v.Write.end - 1);
                    bytesText += ":";
                    for (size_t b = v.Write.first; b < v.Write.end; ++b)
                        bytesText += " " + hex(array.At(b), 2);
                    say(bytesText);
                }
        }
        // Each telegram's changes are published before the next one is
        // decoded, as the device does: two quick telegrams give two messages.
        collect(nowMs);
    }
}

void Converter::collect(int64_t nowMs)
{
    if (!m_run)
        return;
    // The exchange calls the lambda for each row it publishes now; a false from Publish counts as
    // dropped.
    m_run->exchange->Collect(m_run->runtime->Array(), nowMs,
                             [&](const runtime::PublishRule& rule, std::string_view payload) {
                                 const bool ok = m_run->client->Publish(rule.topic, payload, rule.qos, rule.retained);
                                 {
                                     std::lock_guard lock(m_mutex);
                                     ++(ok ? m_counters.published : m_counters.publishDropped);
                                 }
                                 if (m_options.verbose)
                                     say("publish " + rule.topic + " QoS " + std::to_string(rule.qos)
                                         + (rule.retained ? " retained" : "") + ": " + std::string(payload)
                                         + (ok ? "" : " (not sent: no connection)"));
                             });
}

void Converter::handleEvents(int64_t nowMs)
{
    if (!m_run || !m_run->client)
        return;
    // Reusing the run's vector keeps its capacity from one call to the next.
    auto& events = m_run->events;
    events.clear();
    m_run->client->Take_Events(events);
    for (const MqttEvent& e : events) {
        switch (e.kind) {
        case MqttEvent::Kind::Connected: {
            std::lock_guard lock(m_mutex);
            ++m_counters.connections;
        }
            say("Connected to the broker " + e.text);
            break;
        case MqttEvent::Kind::Lost: {
            std::lock_guard lock(m_mutex);
            ++m_counters.connectionsLost;
        }
            say(e.text);
            break;
        case MqttEvent::Kind::Failed:
            say(e.text);
            break;
        case MqttEvent::Kind::Message: {
            uint64_t written = 0, noMatch = 0, refused = 0;
            // Receive returns how many subscribe rows took the message and reports each row's
            // outcome to the lambda. The counts are kept in locals and added under the lock
            // afterwards.
            const size_t rows = m_run->exchange->Receive(
                e.topic, e.payload, m_run->runtime->Array(),
                [&](const runtime::SubscribeRule& rule, runtime::ReceiveOutcome o) {
                    written += o == runtime::ReceiveOutcome::Written;
                    noMatch += o == runtime::ReceiveOutcome::NoMatch;
                    refused += o == runtime::ReceiveOutcome::NotANumber || o == runtime::ReceiveOutcome::OutOfRange;
                    if (m_options.verbose)
                        say("message " + e.topic + ": " + e.payload + " -> subscribe row " + std::to_string(rule.row)
                            + " (array " + std::to_string(rule.position) + "): " + outcomeText(o));
                });
            std::lock_guard lock(m_mutex);
            ++m_counters.received;
            m_counters.receivedWritten += written;
            // A message that no row took is counted as one not matching.
            m_counters.receivedNoMatch += noMatch + (rows == 0);
            m_counters.receivedRefused += refused;
            break;
        }
        }
    }
    // Written values may be due for publication on change, so the exchange runs again at once.
    collect(nowMs);
}

} // namespace fabrello::device
