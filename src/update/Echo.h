#pragma once
// One ICMP echo ("ping") exchange with a device, behind a small interface so
// that the reachability check can run against a scripted fake in tests.
#include <chrono>
#include <string>
#include <string_view>

struct sockaddr_in;

namespace fabrello::update {

enum class EchoStatus {
    Reply,       // the echo reply came back
    Timed_Out,   // the request went out, no reply within the time allowed
    Send_Failed  // the request could not be sent (target not resolvable, no route, no means)
};

struct EchoReply {
    EchoStatus status = EchoStatus::Send_Failed;
    size_t bytesReceived = 0; // payload bytes of the reply
};

class EchoBackend {
public:
    virtual ~EchoBackend() = default;
    // Sends one echo request carrying 'payload' to 'target' (a numeric IPv4
    // address or a host name) and waits at most 'timeout' for its reply.
    virtual EchoReply Echo(const std::string& target, std::string_view payload,
                           std::chrono::milliseconds timeout) = 0;
};

// The ways the system backend can send an echo, in the order it tries them.
enum class EchoMethod {
    Any,             // try the three below in order, keep the first that can be used
    Datagram_Socket, // unprivileged ICMP socket (needs net.ipv4.ping_group_range)
    Raw_Socket,      // raw ICMP socket (root or CAP_NET_RAW)
    Ping_Program     // the system "ping" program (carries its own privilege)
};

// The echo of the real system. A normal desktop user may have neither an ICMP
// datagram socket nor a raw socket; the ping program then does the work.
class SystemEchoBackend : public EchoBackend {
public:
    explicit SystemEchoBackend(EchoMethod allowed = EchoMethod::Any);
    ~SystemEchoBackend() override;
    SystemEchoBackend(const SystemEchoBackend&) = delete;
    SystemEchoBackend& operator=(const SystemEchoBackend&) = delete;

    EchoReply Echo(const std::string& target, std::string_view payload,
                   std::chrono::milliseconds timeout) override;

    // The method the last echo went through; Any when none could be used.
    EchoMethod Method_Used() const { return m_used; }
    // Why the last echo could not be sent (empty after a sent request).
    const std::string& Last_Error() const { return m_error; }

private:
    bool openSocket();
    EchoReply socketEcho(const ::sockaddr_in& to, std::string_view payload,
                         std::chrono::milliseconds timeout);
    EchoReply programEcho(const std::string& address, std::string_view payload,
                          std::chrono::milliseconds timeout);

    EchoMethod m_allowed;
    EchoMethod m_used = EchoMethod::Any;
    int m_fd = -1;
    bool m_socketTried = false;
    unsigned short m_id = 0;
    unsigned short m_sequence = 0;
    std::string m_error;
    std::string m_socketError; // why no ICMP socket could be opened
};

} // namespace fabrello::update
