/*
 * Serves the simulated device's boot and application datagrams on three UDP sockets bound to one
 * loopback address, applying the configured faults. Serve_Once waits on all three sockets and
 * drains each ready one through handle. handle may drop a datagram, answer it through the
 * BootServer, or queue the answer for later. flush then sends the queued answers that are due.
 * Everything runs on the thread that calls Run or Serve_Once.
 */
#include "device/DeviceServer.h"

namespace fabrello::device {

using Clock = std::chrono::steady_clock;

DeviceServer::DeviceServer(SimulatedDevice& device, uint32_t address, Faults faults, Ports ports)
    : m_device(device), m_server(device), m_faults(faults),
      m_ports{ports.boot, ports.bootSec, ports.application}, m_rng(faults.seed)
{
    // The simulator serves the machine it runs on, never the local network.
    if (!boot::Is_Loopback(address))
        throw BindError("The simulated converter listens only on loopback addresses (127.x.x.x), not on "
                        + boot::Ipv4_Text(address));
    // The sockets are boot, secure boot and application, in that order. A port asked as 0 is
    // replaced by the one the system chose, which Bound_Ports then reports.
    for (int i = 0; i < 3; ++i) {
        std::string why;
        if (!m_sockets[i].Bind({address, m_ports[i]}, &why))
            throw BindError("Cannot listen on " + boot::Ipv4_Text(address) + " port "
                            + std::to_string(m_ports[i]) + ": " + why);
        if (m_ports[i] == 0)
            m_ports[i] = m_sockets[i].Local().port;
    }
}

void DeviceServer::Run(const std::atomic<bool>& stop)
{
    // Each pass waits at most 100 ms, so 'stop' is seen within about that time.
    while (!stop.load())
        Serve_Once(std::chrono::milliseconds(100));
}

void DeviceServer::Serve_Once(std::chrono::microseconds wait)
{
    if (!m_pending.empty()) {
        const auto untilDue
            = std::chrono::duration_cast<std::chrono::microseconds>(m_pending.front().due - Clock::now());
        // The wait ends no later than the earliest queued answer, and is zero if that answer is
        // already late.
        wait = std::max(std::chrono::microseconds(0), std::min(wait, untilDue));
    }
    const int fds[3] = {m_sockets[0].Fd(), m_sockets[1].Fd(), m_sockets[2].Fd()};
    const unsigned ready = boot::Wait_Readable(fds, 3, wait);
    std::string datagram;
    boot::Endpoint from;
    // Drain each socket that has datagrams: a full window arrives at once.
    for (int i = 0; i < 3; ++i)
        if (ready & (1u << i))
            while (m_sockets[i].Receive(datagram, from, std::chrono::microseconds(0)))
                handle(i, datagram, from);
    flush(Clock::now());
}

void DeviceServer::handle(int socket, const std::string& datagram, const boot::Endpoint& from)
{
    if (m_stopped)
        return;
    ++m_received;
    // With stopAfter 3, the fourth datagram stops the device. m_stopped then makes every later
    // datagram return before counting, so Abandon and the log line happen once.
    if (m_faults.stopAfter && m_received > m_faults.stopAfter) {
        m_stopped = true;
        m_device.Abandon("The device stopped answering after " + std::to_string(m_faults.stopAfter)
                         + " datagrams");
        if (m_device.log)
            m_device.log("Stopped answering after " + std::to_string(m_faults.stopAfter) + " datagrams");
        return;
    }
    // Loss is drawn separately for the request and for the answer, so with loss 0.1 about 81% of
    // exchanges complete.
    if (m_faults.loss > 0 && m_unit(m_rng) < m_faults.loss)
        return;
    if (m_faults.dropRequest) {
        const boot::Decoded d = boot::Decode(datagram);
        // Only requests that decode whole are offered to dropRequest; answers and undecodable
        // datagrams go on to the server.
        if (d.error == boot::DecodeError::None && !d.packet.answer && m_faults.dropRequest(d.packet))
            return;
    }
    auto answer = m_server.Handle(datagram, from, m_ports[socket]);
    if (!answer)
        return;
    if (m_faults.loss > 0 && m_unit(m_rng) < m_faults.loss)
        return;
    if (m_faults.delayMs > 0) {
        // Appending keeps the deque in due order, because every answer has the same delay.
        m_pending.push_back({Clock::now() + std::chrono::milliseconds(m_faults.delayMs), socket, from,
                             std::move(*answer)});
        return;
    }
    m_sockets[socket].Send(from, *answer);
}

void DeviceServer::flush(Clock::time_point now)
{
    while (!m_pending.empty() && m_pending.front().due <= now) {
        Pending& p = m_pending.front();
        m_sockets[p.socket].Send(p.to, p.bytes);
        m_pending.pop_front();
    }
}

} // namespace fabrello::device
