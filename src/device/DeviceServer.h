#pragma once
// The simulated converter on the network: the two boot ports and the
// application port on one loopback address, with the faults a test or a demo
// asks for (lost datagrams, late answers, a device that stops answering).
#include "boot/Server.h"
#include "boot/Udp.h"
#include "device/SimulatedDevice.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>

namespace fabrello::device {

struct Faults {
    double loss = 0;          // share of datagrams dropped, each way
    int delayMs = 0;          // every answer leaves this late
    uint64_t stopAfter = 0;   // stop answering after this many datagrams (0: never)
    uint32_t seed = 1;
    // A request for which this returns true is lost on its way to the device
    // (a loss chosen by a test rather than by chance); called on the server's
    // thread with every request that arrives whole.
    std::function<bool(const boot::Packet&)> dropRequest = {};
};

struct Ports {
    uint16_t boot = boot::kBootPort;
    uint16_t bootSec = boot::kBootPortSec;
    uint16_t application = boot::kApplicationPort;
};

// Thrown when a port cannot be bound (in use, or not a local address).
class BindError : public Error {
public:
    using Error::Error;
};

class DeviceServer {
public:
    // Binds the three ports on 'address', which must be a loopback address.
    // Throws BindError when a port cannot be had.
    DeviceServer(SimulatedDevice& device, uint32_t address, Faults faults, Ports ports = {});

    // Serves datagrams until 'stop' becomes true.
    void Run(const std::atomic<bool>& stop);
    // Serves what arrives within 'wait' (at most one wait), then returns.
    void Serve_Once(std::chrono::microseconds wait);

    // The ports as bound (a port asked as 0 is the one the system chose).
    Ports Bound_Ports() const { return {m_ports[0], m_ports[1], m_ports[2]}; }
    uint64_t Received() const { return m_received; }
    bool Stopped_Answering() const { return m_stopped; }
    const boot::ServerCounts& Counts() const { return m_server.Counts(); }

private:
    struct Pending {
        std::chrono::steady_clock::time_point due;
        int socket;
        boot::Endpoint to;
        std::string bytes;
    };
    void handle(int socket, const std::string& datagram, const boot::Endpoint& from);
    void flush(std::chrono::steady_clock::time_point now);

    SimulatedDevice& m_device;
    boot::BootServer m_server;
    Faults m_faults;
    boot::UdpSocket m_sockets[3];
    uint16_t m_ports[3];
    std::mt19937 m_rng;
    std::uniform_real_distribution<double> m_unit{0.0, 1.0};
    std::deque<Pending> m_pending; // in due order: every answer has the same delay
    uint64_t m_received = 0;
    bool m_stopped = false;
};

} // namespace fabrello::device
