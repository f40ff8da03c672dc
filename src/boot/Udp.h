#pragma once
// A small IPv4 UDP socket for both ends of the boot protocol (POSIX sockets).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fabrello::boot {

struct Endpoint {
    uint32_t address = 0; // host order: 127.0.0.1 is 0x7F000001
    uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};

// "A.B.C.D" with four decimal numbers 0 ... 255, nothing else; nullopt otherwise.
std::optional<uint32_t> Parse_Ipv4(std::string_view text);
std::string Ipv4_Text(uint32_t address);
inline bool Is_Loopback(uint32_t address) { return (address >> 24) == 127; }

class UdpSocket {
public:
    // An unbound socket; Bind() or the first Send() gives it a port.
    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;

    // Binds to 'local' (port 0: any free port). Returns false with 'error' set
    // (the system's text) when the address is in use or not ours.
    bool Bind(const Endpoint& local, std::string* error = nullptr);
    Endpoint Local() const;

    // Sends one datagram; false when the system refuses it (no route, buffer full).
    bool Send(const Endpoint& to, std::string_view bytes);
    // Waits up to 'timeout' for one datagram (0: only what is already there).
    // Returns false when none arrived.
    bool Receive(std::string& bytes, Endpoint& from, std::chrono::microseconds timeout);

    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
    // Room for the largest datagram, filled by the system only: a string
    // grown to that size for every datagram would first be cleared.
    std::unique_ptr<char[]> m_buffer;
    // The last look found no datagram: the next wait asks the system to wait
    // at once instead of looking again first (one call fewer per wait).
    bool m_empty = false;
};

// Waits until one of 'fds' (at most 8) is readable or 'timeout' has passed;
// returns the readable ones as bits (1 << index), 0 when none is.
unsigned Wait_Readable(const int* fds, int count, std::chrono::microseconds timeout);

} // namespace fabrello::boot
