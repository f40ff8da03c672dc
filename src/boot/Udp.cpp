/*
 * Wraps a non-blocking IPv4 UDP socket for the boot protocol and converts dotted addresses to and
 * from host-order integers. Endpoints hold address and port in host byte order. Receive and
 * Wait_Readable wait with poll, which takes the timeout that pollTimeout derives from the callers'
 * microseconds.
 */
#include "boot/Udp.h"

#include "base/Error.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fabrello::boot {
namespace {

sockaddr_in toSockaddr(const Endpoint& e)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(e.address);
    a.sin_port = htons(e.port);
    return a;
}

int pollTimeout(std::chrono::microseconds t)
{
    // 1001 µs becomes 2 ms and 1000 µs stays 1 ms; zero or negative makes poll return at once.
    if (t.count() <= 0)
        return 0;
    // Round up: a wait of 300 µs must not become a busy loop of zero waits.
    return int((t.count() + 999) / 1000);
}

} // namespace

std::optional<uint32_t> Parse_Ipv4(std::string_view text)
{
    uint32_t value = 0;
    size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.')
                return std::nullopt;
            ++i;
        }
        size_t digits = 0;
        unsigned n = 0;
        // The digit count may reach 4 only so that a fourth digit is seen and rejected below, as
        // in "0001".
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            n = n * 10 + unsigned(text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || n > 255)
            return std::nullopt;
        value = value << 8 | n;
    }
    if (i != text.size())
        return std::nullopt;
    return value;
}

std::string Ipv4_Text(uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "."
           + std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

UdpSocket::UdpSocket()
{
    // Non-blocking: Send and Receive handle EAGAIN themselves and wait with poll.
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        throw Error(std::string("Cannot open a UDP socket: ") + std::strerror(errno));
    // Room for a full window of datagrams in both directions.
    int size = 1 << 20;
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

UdpSocket::~UdpSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

UdpSocket::UdpSocket(UdpSocket&& o) noexcept : m_fd(o.m_fd), m_buffer(std::move(o.m_buffer)), m_empty(o.m_empty)
{
    // The moved-from socket gives up its descriptor so that its destructor does not close it.
    o.m_fd = -1;
}

UdpSocket& UdpSocket::operator=(UdpSocket&& o) noexcept
{
    if (this != &o) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = o.m_fd;
        o.m_fd = -1;
        m_buffer = std::move(o.m_buffer);
        m_empty = o.m_empty;
    }
    return *this;
}

bool UdpSocket::Bind(const Endpoint& local, std::string* error)
{
    const sockaddr_in a = toSockaddr(local);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
        return true;
    if (error)
        *error = std::strerror(errno);
    return false;
}

Endpoint UdpSocket::Local() const
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return {};
    return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

bool UdpSocket::Send(const Endpoint& to, std::string_view bytes)
{
    const sockaddr_in a = toSockaddr(to);
    for (;;) {
        const ssize_t n = ::sendto(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&a), sizeof a);
        if (n >= 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The send buffer is full: wait briefly for room rather than drop.
            pollfd p{m_fd, POLLOUT, 0};
            // Waits up to 50 ms per try; while room keeps appearing the loop retries, and a poll
            // that times out or fails gives false.
            if (::poll(&p, 1, 50) > 0)
                continue;
        }
        return false;
    }
}

bool UdpSocket::Receive(std::string& bytes, Endpoint& from, std::chrono::microseconds timeout)
{
    constexpr size_t kLargest = 65536;
    // Allocated once, on first use; 65536 bytes hold any UDP datagram.
    if (!m_buffer)
        m_buffer.reset(new char[kLargest]);
    for (;;) {
        // Polls only after a read found the queue empty; after a successful read, recvfrom is
        // tried directly, which drains queued datagrams without a poll each.
        if (m_empty && timeout.count() > 0) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, pollTimeout(timeout)) <= 0) {
                bytes.clear();
                return false;
            }
            // The wait is spent, so a later empty read returns false instead of waiting again.
            timeout = std::chrono::microseconds(0);
        }
        sockaddr_in a{};
        socklen_t len = sizeof a;
        const ssize_t n = ::recvfrom(m_fd, m_buffer.get(), kLargest, 0,
                                     reinterpret_cast<sockaddr*>(&a), &len);
        if (n >= 0) {
            m_empty = false;
            bytes.assign(m_buffer.get(), size_t(n));
            from = {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
            return true;
        }
        const int err = errno;
        // Remembers whether the queue was found empty, which decides whether the next call polls
        // first.
        m_empty = err == EAGAIN || err == EWOULDBLOCK;
        bytes.clear();
        // An ICMP "port unreachable" from an earlier send surfaces here as an
        // error on this socket: it is no datagram, so keep waiting.
        if (err == EINTR || err == ECONNREFUSED)
            continue;
        // Any other error, or an empty queue with no wait left, ends the call with false and
        // 'bytes' cleared.
        if (!m_empty || timeout.count() <= 0)
            return false;
        // Nothing there yet: the wait at the top of the loop.
    }
}

unsigned Wait_Readable(const int* fds, int count, std::chrono::microseconds timeout)
{
    pollfd p[8];
    // At most eight descriptors are watched; the rest are ignored.
    if (count > 8)
        count = 8;
    for (int i = 0; i < count; ++i)
        p[i] = {fds[i], POLLIN, 0};
    if (::poll(p, nfds_t(count), pollTimeout(timeout)) <= 0)
        return 0;
    unsigned ready = 0;
    for (int i = 0; i < count; ++i)
        if (p[i].revents & (POLLIN | POLLERR))
            ready |= 1u << i;
    return ready;
}

} // namespace fabrello::boot
