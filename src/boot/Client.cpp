#include "boot/Client.h"

#include <algorithm>
#include <random>
#include <vector>

namespace fabrello::boot {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

struct Slot {
    std::string datagram;
    Clock::time_point sentAt;
    Clock::time_point deadline;
    uint64_t sendOrder = 0; // of its latest send, counted over every send of the run
    int overtaken = 0;      // answers to requests sent after its latest send
    int silentRepeats = 0;  // repeats sent while no answer at all came since the send before
    int tries = 0;
    bool done = false;
};

// Answers to this many requests sent after a request, while its own answer is
// missing, say that it (or its answer) was lost rather than late: it is sent
// again at once instead of at its time-out. (Three, as TCP does, so that a
// datagram merely overtaken on the way is not repeated.)
constexpr int kOvertakenLimit = 3;

std::string describe(const Request& r)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, " at 0x%05X", r.address);
    return std::string(Command_Name(r.command)) + buf;
}

} // namespace

BootClient::BootClient(uint32_t device, uint16_t port, uint16_t secondaryPort, ClientOptions options)
    : m_device(device), m_primary(port), m_port(port), m_secondary(secondaryPort), m_options(options)
{
    if (m_options.window == 0)
        m_options.window = 1;
    // A fresh sequence range per run: a device still holding answers of an
    // earlier run must not mistake our requests for repeats.
    std::random_device rd;
    m_nextSequence = rd();
}

void BootClient::Use_Ports(uint16_t port, uint16_t secondaryPort)
{
    if (port == m_primary && secondaryPort == m_secondary)
        return; // keep a fall-back that already happened
    m_primary = port;
    m_port = port;
    m_secondary = secondaryPort;
    m_fellBack = false;
}

microseconds BootClient::timeout(int tries) const
{
    const auto minT = microseconds(m_options.minTimeout);
    const auto maxT = microseconds(m_options.maxTimeout);
    microseconds t = m_srttUs < 0 ? microseconds(m_options.initialTimeout)
                                  : microseconds(int64_t(m_srttUs * 4) + 2000);
    t = std::clamp(t, minT, maxT);
    // Back off for a request repeated into silence: the path may be congested.
    for (int i = 1; i < tries && i < 4 && t < maxT; ++i)
        t *= 2;
    return std::min(t, maxT);
}

Answer BootClient::Call(const Request& request, std::optional<uint16_t> port)
{
    Answer result;
    run(std::span<const Request>(&request, 1),
        [&](size_t, const Answer& a) { result = a; }, {}, port);
    return result;
}

std::optional<size_t> BootClient::Run(std::span<const Request> requests,
                                      const std::function<void(size_t, const Answer&)>& onAnswer,
                                      const std::function<void(size_t)>& onSent)
{
    return run(requests, onAnswer, onSent, std::nullopt);
}

std::optional<size_t> BootClient::run(std::span<const Request> requests,
                                      const std::function<void(size_t, const Answer&)>& onAnswer,
                                      const std::function<void(size_t)>& onSent,
                                      std::optional<uint16_t> fixedPort)
{
    const size_t n = requests.size();
    if (n == 0)
        return std::nullopt;
    const uint32_t base = m_nextSequence;
    m_nextSequence += uint32_t(n);

    std::vector<Slot> slots(n);
    size_t first = 0; // first request not answered yet
    size_t next = 0;  // next request never sent
    size_t inFlight = 0;
    Clock::time_point lastHeard = Clock::now();
    std::string datagram;
    Endpoint from;

    auto target = [&] { return Endpoint{m_device, fixedPort ? *fixedPort : m_port}; };
    uint64_t sends = 0;
    auto send = [&](size_t i, Clock::time_point now) {
        Slot& s = slots[i];
        if (s.tries > 0) {
            ++m_stats.retries;
            // Back off only while the device is silent: answers to other
            // requests since the last send say that the path works and this
            // datagram was merely lost.
            if (lastHeard <= s.sentAt)
                ++s.silentRepeats;
        }
        ++s.tries;
        ++m_stats.sent;
        s.sendOrder = ++sends;
        s.overtaken = 0;
        s.sentAt = now;
        microseconds t = timeout(1 + s.silentRepeats);
        if (requests[i].command == Command::Go_To_App)
            t = std::max(t, microseconds(m_options.goToAppTimeout));
        s.deadline = now + t;
        m_socket.Send(target(), s.datagram);
    };

    while (first < n) {
        if (m_cancel && m_cancel->load())
            throw Cancelled("The transfer was cancelled");
        Clock::time_point now = Clock::now();

        while (inFlight < m_options.window && next < n && first >= requests[next].after) {
            const Request& r = requests[next];
            Slot& s = slots[next];
            s.datagram.clear();
            Encode_To(s.datagram, r.command, false, Status::Ok, base + uint32_t(next), r.address,
                      r.payload);
            if (r.command == Command::Write)
                m_stats.bytesSent += r.payload.size();
            send(next, now);
            if (onSent)
                onSent(next);
            ++next;
            ++inFlight;
        }

        // Wait for an answer until the earliest deadline or the silence limit.
        Clock::time_point wake = lastHeard + m_options.silenceLimit;
        for (size_t i = first; i < next; ++i)
            if (!slots[i].done)
                wake = std::min(wake, slots[i].deadline);
        const auto wait = std::chrono::duration_cast<microseconds>(wake - now);
        bool any = m_socket.Receive(datagram, from, std::max(wait, microseconds(0)));
        while (any) {
            if (from.address == m_device) {
                Decoded d = Decode(datagram);
                const uint32_t i = d.packet.sequence - base;
                if (d.error == DecodeError::None && d.packet.answer && i < next && !slots[i].done
                    && d.packet.command == requests[i].command
                    && d.packet.address == requests[i].address) {
                    const Clock::time_point t = Clock::now();
                    lastHeard = t;
                    Slot& s = slots[i];
                    if (d.packet.status == Status::Bad_Crc) {
                        send(i, t); // damaged on the way: the same request again at once
                    } else {
                        if (s.tries == 1) {
                            // Only unrepeated requests measure the round trip (an answer
                            // to a repeat may belong to the first send).
                            const double rtt
                                = double(std::chrono::duration_cast<microseconds>(t - s.sentAt).count());
                            m_srttUs = m_srttUs < 0 ? rtt : m_srttUs * 0.875 + rtt * 0.125;
                        }
                        s.done = true;
                        s.datagram.clear();
                        s.datagram.shrink_to_fit();
                        --inFlight;
                        ++m_stats.answers;
                        Answer a{d.packet.status, std::move(d.packet.payload)};
                        if (onAnswer)
                            onAnswer(i, a);
                        if (a.status != Status::Ok && !requests[i].mayBeRefused)
                            return i;
                        if (s.tries == 1) {
                            // An unrepeated request answered: the open ones sent before it
                            // were overtaken.
                            for (size_t k = first; k < next; ++k) {
                                Slot& o = slots[k];
                                if (!o.done && o.sendOrder < s.sendOrder && ++o.overtaken >= kOvertakenLimit)
                                    send(k, t);
                            }
                        }
                        while (first < n && slots[first].done)
                            ++first;
                    }
                }
            }
            any = m_socket.Receive(datagram, from, microseconds(0));
        }
        if (first >= n)
            break;

        now = Clock::now();
        if (now - lastHeard >= m_options.silenceLimit) {
            if (!fixedPort && !m_fellBack && m_secondary != m_port) {
                m_port = m_secondary;
                m_fellBack = true;
                lastHeard = now;
                for (size_t i = first; i < next; ++i)
                    if (!slots[i].done)
                        send(i, now);
                continue;
            }
            throw NotAnswering("The device " + Ipv4_Text(m_device) + " does not answer ("
                               + describe(requests[first]) + ", port "
                               + std::to_string(target().port) + ")");
        }
        for (size_t i = first; i < next; ++i) {
            Slot& s = slots[i];
            if (s.done || now < s.deadline)
                continue;
            if (s.tries >= m_options.maxTries)
                throw NotAnswering("The device " + Ipv4_Text(m_device) + " did not answer "
                                   + describe(requests[i]) + " after " + std::to_string(s.tries)
                                   + " tries");
            send(i, now);
        }
    }
    return std::nullopt;
}

} // namespace fabrello::boot
