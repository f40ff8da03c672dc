#pragma once
// The device's end of the boot protocol, without the device: it checks each
// datagram, answers a repeated request with the answer it gave the first time
// (so a write or erase that crossed a lost answer is not done twice), ignores
// requests too old to be told apart from repeats, and hands every new request
// to the device's handler.
#include "boot/Client.h"
#include "boot/Protocol.h"
#include "boot/Udp.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fabrello::boot {

class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // Executes a sound request from 'from' that arrived on 'localPort' and returns the
    // answer's status and payload (the other fields are filled in by the server).
    virtual Answer Execute(const Packet& request, const Endpoint& from, uint16_t localPort) = 0;
};

struct ServerCounts {
    uint64_t executed = 0;   // requests handed to the handler
    uint64_t repeats = 0;    // answered from the cache
    uint64_t stale = 0;      // too old, ignored
    uint64_t damaged = 0;    // bad CRC or length
    uint64_t ignored = 0;    // not ours, answers, too short
};

class BootServer {
public:
    // 'remembered': how many answers are kept per client for repeats; it must
    // exceed the client's window by far.
    explicit BootServer(RequestHandler& handler, size_t remembered = 1024);

    // The answer datagram for 'datagram' from 'from' on 'localPort', or nullopt
    // when nothing is to be answered.
    std::optional<std::string> Handle(std::string_view datagram, const Endpoint& from,
                                      uint16_t localPort);

    // Forgets every remembered answer (the device restarted).
    void Forget();
    const ServerCounts& Counts() const { return m_counts; }

private:
    struct Peer {
        bool seen = false;
        uint32_t highest = 0;
        std::unordered_map<uint32_t, std::string> answers;
        std::deque<uint32_t> order;
    };
    static uint64_t key(const Endpoint& e) { return uint64_t(e.address) << 16 | e.port; }

    RequestHandler& m_handler;
    size_t m_remembered;
    std::map<uint64_t, Peer> m_peers;
    ServerCounts m_counts;
};

} // namespace fabrello::boot
