/*
 * Sends one ICMP echo request and waits for the matching reply, using the first means the allowed
 * method permits: an unprivileged ICMP datagram socket, a raw ICMP socket, or the system ping
 * program run as a child process. Echo resolves the target. openSocket settles once per object
 * which socket opens and keeps it in m_fd. socketEcho builds, sends and matches packets on that
 * socket, while programEcho spawns ping and judges its exit status. m_used and m_error keep the
 * method and the failure of the latest call.
 */
#include "update/Echo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fabrello::update {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An echo header is type, code, two checksum bytes, two identifier bytes and two sequence bytes,
// eight bytes in all before the payload.
constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kEchoReply = 0;
constexpr size_t kIcmpHeader = 8;

// Ones'-complement sum of big-endian 16-bit words, with an odd last byte taken as a high byte,
// carries folded back in and the result inverted. Example: bytes 08 00 00 00 12 34 00 01 give
// 0x0800 + 0x1234 + 0x0001 = 0x1A35, and ~0x1A35 = 0xE5CA.
uint16_t checksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i]) << 8 | data[i + 1];
    if (size % 2)
        sum += uint32_t(data[size - 1]) << 8;
    // Folding repeats because adding a carry can carry again: 0x1FFFF becomes 0xFFFF + 1 =
    // 0x10000, then 0x0000 + 1 = 0x0001.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

// Numeric IPv4 text first; anything else is looked up as a host name.
bool resolve(const std::string& target, sockaddr_in& out, std::string& error)
{
    if (target.empty()) {
        error = "no address given";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    // With AI_NUMERICHOST this first call fails with EAI_NONAME for text that is not numeric IPv4,
    // and no name lookup is made.
    int rc = ::getaddrinfo(target.c_str(), nullptr, &hints, &found);
    if (rc == EAI_NONAME) {
        hints.ai_flags = 0;
        rc = ::getaddrinfo(target.c_str(), nullptr, &hints, &found);
    }
    if (rc != 0 || !found) {
        error = "cannot resolve " + target + ": " + ::gai_strerror(rc);
        return false;
    }
    // AF_INET in the hints makes the result an IPv4 socket address; only the first result is used.
    std::memcpy(&out, found->ai_addr, sizeof out);
    ::freeaddrinfo(found);
    return true;
}

// Two lowercase hex digits per byte, high nibble first: the byte 0x0A gives "0a".
std::string hexOf(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

} // namespace

SystemEchoBackend::SystemEchoBackend(EchoMethod allowed) : m_allowed(allowed)
{
    // Raw sockets see every echo reply of the host: a random identifier keeps
    // another program's replies (or another instance's) apart from ours.
    std::random_device rd;
    m_id = static_cast<unsigned short>(rd());
    // The sequence also starts at a random value; socketEcho increments it before each request,
    // wrapping at 16 bits.
    m_sequence = static_cast<unsigned short>(rd());
}

SystemEchoBackend::~SystemEchoBackend()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SystemEchoBackend::openSocket()
{
    // Opening is tried only once per object: later calls return the first outcome, and a failure's
    // reasons stay in m_socketError.
    if (m_socketTried)
        return m_fd >= 0;
    m_socketTried = true;
    std::string errors;
    if (m_allowed == EchoMethod::Any || m_allowed == EchoMethod::Datagram_Socket) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd >= 0) {
            m_used = EchoMethod::Datagram_Socket;
            return true;
        }
        errors = std::string("ICMP datagram socket: ") + std::strerror(errno);
    }
    if (m_allowed == EchoMethod::Any || m_allowed == EchoMethod::Raw_Socket) {
        m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd >= 0) {
            m_used = EchoMethod::Raw_Socket;
            return true;
        }
        errors += (errors.empty() ? "" : "; ") + std::string("raw ICMP socket: ") + std::strerror(errno);
    }
    m_socketError = errors;
    return false;
}

EchoReply SystemEchoBackend::Echo(const std::string& target, std::string_view payload,
                                  milliseconds timeout)
{
    m_error.clear();
    sockaddr_in to{};
    std::string error;
    if (!resolve(target, to, error)) {
        m_error = error;
        return {EchoStatus::Send_Failed, 0};
    }
    // When only Datagram_Socket or Raw_Socket is allowed, a socket failure skips the ping program
    // and ends in the error below.
    if (m_allowed != EchoMethod::Ping_Program) {
        if (openSocket())
            return socketEcho(to, payload, timeout);
        error = m_socketError;
    }
    if (m_allowed == EchoMethod::Any || m_allowed == EchoMethod::Ping_Program) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &to.sin_addr, text, sizeof text);
        m_used = EchoMethod::Ping_Program;
        const EchoReply reply = programEcho(text, payload, timeout);
        // If ping could not send either, the socket reasons are appended, so both failures are
        // reported.
        if (reply.status == EchoStatus::Send_Failed && !error.empty())
            m_error += " (" + error + ")";
        return reply;
    }
    m_used = EchoMethod::Any;
    m_error = "no way to send an ICMP echo request (" + error + ")";
    return {EchoStatus::Send_Failed, 0};
}

EchoReply SystemEchoBackend::socketEcho(const sockaddr_in& to, std::string_view payload,
                                        milliseconds timeout)
{
    const bool raw = m_used == EchoMethod::Raw_Socket;
    // A fresh sequence per request lets the matching loop skip late replies to earlier requests.
    const uint16_t sequence = ++m_sequence;
    // The vector starts zeroed, so checksum bytes 2 and 3 are zero while the sum is computed over
    // the whole packet.
    std::vector<uint8_t> packet(kIcmpHeader + payload.size());
    packet[0] = kEchoRequest;
    packet[1] = 0;
    packet[4] = uint8_t(m_id >> 8);
    packet[5] = uint8_t(m_id);
    packet[6] = uint8_t(sequence >> 8);
    packet[7] = uint8_t(sequence);
    std::memcpy(packet.data() + kIcmpHeader, payload.data(), payload.size());
    const uint16_t sum = checksum(packet.data(), packet.size());
    packet[2] = uint8_t(sum >> 8);
    packet[3] = uint8_t(sum);

    if (::sendto(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) < 0) {
        m_error = std::string("cannot send the echo request: ") + std::strerror(errno);
        return {EchoStatus::Send_Failed, 0};
    }

    const auto deadline = Clock::now() + timeout;
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return {EchoStatus::Timed_Out, 0};
        pollfd pfd{m_fd, POLLIN, 0};
        // The added millisecond rounds up the truncated remainder: 1.9 ms left reads as 1 and
        // polls for 2.
        int ready = ::poll(&pfd, 1, int(left.count()) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {EchoStatus::Timed_Out, 0};
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // MSG_DONTWAIT stops a read that finds no packet after all from blocking past the
        // deadline; a failed read just waits again.
        ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0)
            continue;
        size_t offset = 0;
        if (raw) {
            // A raw socket hands over the IP header too.
            if (n < 20)
                continue;
            // The low four bits of the first IP byte give the header length in 32-bit words: 0x45
            // means 5 × 4 = 20 bytes.
            offset = size_t(buffer[0] & 0x0F) * 4;
        }
        if (size_t(n) < offset + kIcmpHeader)
            continue;
        const uint8_t* icmp = buffer.data() + offset;
        const size_t data = size_t(n) - offset - kIcmpHeader;
        // Only echo replies from the address the request went to count; other ICMP traffic on the
        // socket is skipped.
        if (icmp[0] != kEchoReply || from.sin_addr.s_addr != to.sin_addr.s_addr)
            continue;
        if ((uint16_t(icmp[6]) << 8 | icmp[7]) != sequence)
            continue;
        // The kernel sets its own identifier on a datagram socket, so only a
        // raw socket can check it; the sequence and the payload identify the
        // reply in both cases, and a reply from an earlier attempt is skipped.
        if (raw && (uint16_t(icmp[4]) << 8 | icmp[5]) != m_id)
            continue;
        // The payload must come back byte for byte and at the same length.
        if (data != payload.size() || std::memcmp(icmp + kIcmpHeader, payload.data(), data) != 0)
            continue;
        return {EchoStatus::Reply, data};
    }
}

EchoReply SystemEchoBackend::programEcho(const std::string& address, std::string_view payload,
                                         milliseconds timeout)
{
    // The ping program fills its data with a pattern of at most 16 bytes; below
    // 16 bytes it adds no time stamp, so an address text goes out as it is.
    const std::string_view pattern = payload.substr(0, 16);
    // ping's -W takes whole seconds, so the timeout is rounded up with a minimum of 1: 1500 ms
    // gives 2 and 0 ms gives 1. The loop below still kills the program once 'timeout' itself has
    // passed.
    const long waitSeconds = std::max<long>(1, long((timeout.count() + 999) / 1000));
    std::vector<std::string> args{"ping", "-n", "-q", "-c", "1", "-W", std::to_string(waitSeconds)};
    if (!pattern.empty()) {
        // -s sets the data size to the whole payload and -p the fill pattern taken from its first
        // 16 bytes; an empty payload keeps ping's default size.
        args.insert(args.end(), {"-s", std::to_string(payload.size()), "-p", hexOf(pattern)});
    }
    args.push_back(address);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, "ping", &actions, nullptr, argv.data(), environ);
    // A desktop session's PATH may lack the system folders.
    for (const char* path : {"/usr/bin/ping", "/bin/ping", "/usr/sbin/ping", "/sbin/ping"}) {
        // Only a missing program moves on to the next fixed path; success or any other error ends
        // the search and is judged below.
        if (rc != ENOENT)
            break;
        rc = ::posix_spawn(&pid, path, &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        m_used = EchoMethod::Any;
        m_error = std::string("cannot run the ping program: ") + std::strerror(rc);
        return {EchoStatus::Send_Failed, 0};
    }

    const auto deadline = Clock::now() + timeout;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            m_error = std::string("lost the ping program: ") + std::strerror(errno);
            return {EchoStatus::Send_Failed, 0};
        }
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return {EchoStatus::Timed_Out, 0};
        }
        std::this_thread::sleep_for(milliseconds(2));
    }
    // ping: 0 = answered, 1 = no answer, anything else = could not send.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {EchoStatus::Reply, payload.size()};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        return {EchoStatus::Timed_Out, 0};
    // Any other exit status, or an end by a signal (shown as -1), means the request was not sent.
    // A zero exit above counts the whole payload as received, because ping's reply itself is never
    // read.
    m_error = "the ping program could not send the echo request (exit status "
              + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    return {EchoStatus::Send_Failed, 0};
}

} // namespace fabrello::update
