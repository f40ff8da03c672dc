/*
 * Implements the three telegram sources behind the factory functions: a descriptor source for a
 * serial port, a TCP source that reconnects by itself, and a replay source that hands out a parsed
 * capture by its recorded times. No Read call waits: each returns 0 when nothing is there or due,
 * and the converter learns when to call again from Fd() and Next_Due(). The TCP source turns a
 * lost or failed connection into SourceInterrupted and holds -1 as its descriptor until the next
 * attempt, the wait growing from 1 s to at most 30 s.
 */
#include "device/TelegramSource.h"

#include "base/Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netdb.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace fabrello::device {

namespace {

class FdSource : public TelegramSource {
public:
    // A serial port in raw mode without a minimum reads 0 bytes when none
    // are there; only a socket's 0 means the other end closed.
    FdSource(int fd, std::string what, bool zeroIsEnd) : m_fd(fd), m_what(std::move(what)), m_zeroIsEnd(zeroIsEnd) {}
    // The source owns the descriptor it was given and closes it.
    ~FdSource() override { ::close(m_fd); }
    std::string Describe() const override { return m_what; }
    int Fd() const override { return m_fd; }
    // The time is ignored: bytes come only from the descriptor.
    size_t Read(std::span<uint8_t> buf, int64_t) override
    {
        const ssize_t n = ::read(m_fd, buf.data(), buf.size());
        if (n > 0)
            return size_t(n);
        // EAGAIN and EINTR mean no bytes yet; a 0 counts as the end only when zeroIsEnd is set,
        // since the serial port reads 0 whenever nothing is waiting.
        if ((n < 0 && (errno == EAGAIN || errno == EINTR)) || (n == 0 && !m_zeroIsEnd))
            return 0;
        throw Error(m_what + (n == 0 ? " ended" : std::string(" failed: ") + std::strerror(errno)));
    }

private:
    int m_fd;
    std::string m_what;
    bool m_zeroIsEnd;
};

// The reconnect wait starts at 1 s and doubles up to 30 s; a single connect attempt waits at most
// 5 s.
constexpr int64_t kFirstRetryMs = 1000;
constexpr int64_t kLastRetryMs = 30000;
constexpr int kConnectLimitMs = 5000;

// A connected, non-blocking socket to host:port, or throws with the reason.
int connectTo(const std::string& host, const std::string& port, const std::string& hostPort)
{
    // Zeroed hints leave the address family open, so IPv4 and IPv6 addresses are tried in the
    // order the resolver returns them.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0)
        throw Error("The transceiver " + hostPort + " cannot be found: " + ::gai_strerror(rc));
    std::string why = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking from the start, so connect returns at once and poll below bounds the wait;
        // the descriptor keeps this mode for the reads.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            // A transceiver that does not answer must not hold the converter for long.
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, kConnectLimitMs) == 1) {
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                errno = err;
                rc = err == 0 ? 0 : -1;
            } else {
                errno = ETIMEDOUT;
            }
        }
        if (rc == 0) {
            ::freeaddrinfo(found);
            return fd;
        }
        // When every address fails, only the last one's reason is reported.
        why = std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    throw Error("No connection to the transceiver " + hostPort + ": " + why);
}

// A network transceiver: connected again after a lost connection.
class TcpSource : public TelegramSource {
public:
    TcpSource(std::string host, std::string port, std::string hostPort)
        : m_host(std::move(host)), m_port(std::move(port)), m_hostPort(std::move(hostPort))
    {
        m_fd = connectTo(m_host, m_port, m_hostPort);
    }
    ~TcpSource() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    std::string Describe() const override { return "ESP3 over TCP " + m_hostPort; }
    int Fd() const override { return m_fd; }
    // Connected, the converter waits on the descriptor; disconnected, it must call Read at the
    // retry time so the source can reconnect.
    int64_t Next_Due() const override { return m_fd >= 0 ? std::numeric_limits<int64_t>::max() : m_retryAt; }
    size_t Read(std::span<uint8_t> buf, int64_t nowMs) override
    {
        // While disconnected, Read tries to connect only once the retry time has passed; a
        // successful connect returns 0 bytes and resets the wait to 1 s, and the bytes are read on
        // later calls.
        if (m_fd < 0) {
            if (nowMs < m_retryAt)
                return 0;
            try {
                m_fd = connectTo(m_host, m_port, m_hostPort);
            } catch (const Error& e) {
                throw SourceInterrupted(std::string(e.what()) + "; trying again in " + wait(nowMs));
            }
            m_retryMs = kFirstRetryMs;
            return 0;
        }
        const ssize_t n = ::read(m_fd, buf.data(), buf.size());
        if (n > 0)
            return size_t(n);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return 0;
        // Closing and setting -1 makes Fd() report no descriptor and Next_Due() the retry time.
        const std::string why = n == 0 ? "closed the connection" : std::string("failed: ") + std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        throw SourceInterrupted("The transceiver " + m_hostPort + " " + why + "; connecting again in " + wait(nowMs));
    }

private:
    // Sets the next attempt and doubles the wait after it; its text.
    std::string wait(int64_t nowMs)
    {
        // E.g. starting from 1000 ms the texts are 1 s, 2 s, 4 s, 8 s, 16 s, then 30 s for every
        // later failure, since 32000 is capped at 30000.
        m_retryAt = nowMs + m_retryMs;
        const std::string text = std::to_string(m_retryMs / 1000) + " s";
        m_retryMs = std::min(m_retryMs * 2, kLastRetryMs);
        return text;
    }

    std::string m_host, m_port, m_hostPort;
    int m_fd = -1;
    int64_t m_retryMs = kFirstRetryMs;
    int64_t m_retryAt = 0;
};

class ReplaySource : public TelegramSource {
public:
    ReplaySource(esp3::Replay replay, std::string what, double speed)
        : m_replay(std::move(replay)), m_what(std::move(what)), m_speed(speed)
    {
    }
    std::string Describe() const override { return m_what; }
    bool Timed() const override { return true; }
    int64_t Next_Due() const override
    {
        if (Finished())
            return std::numeric_limits<int64_t>::max();
        // Binary captures and speed 0 are always due, so they play as fast as they are read.
        if (m_replay.Binary || m_speed <= 0)
            return 0;
        return m_due;
    }
    bool Finished() const override
    {
        return m_replay.Binary ? m_rawDone >= m_replay.Raw.size() : m_line >= m_replay.Lines.size();
    }
    size_t Read(std::span<uint8_t> buf, int64_t nowMs) override
    {
        if (m_replay.Binary) {
            // A binary capture has no times: it is copied in buffer-sized pieces.
            const size_t n = std::min(buf.size(), m_replay.Raw.size() - m_rawDone);
            std::memcpy(buf.data(), m_replay.Raw.data() + m_rawDone, n);
            m_rawDone += n;
            return n;
        }
        // Whole lines: every line due now, as many as fit.
        size_t n = 0;
        while (m_line < m_replay.Lines.size() && (m_speed <= 0 || m_due <= nowMs)) {
            const auto& bytes = m_replay.Lines[m_line].Bytes;
            // A line that does not fit after others were copied waits for the next read; a first
            // line larger than the buffer is split instead.
            if (n + bytes.size() > buf.size() && n > 0)
                break;
            const size_t take = std::min(bytes.size() - m_offset, buf.size() - n);
            std::memcpy(buf.data() + n, bytes.data() + m_offset, take);
            n += take;
            m_offset += take;
            if (m_offset < bytes.size())
                break; // a line longer than the buffer continues in the next read
            m_offset = 0;
            ++m_line;
            advance();
        }
        return n;
    }
    // Must run before the first Read so the first line's due time is set; Open_Replay calls it.
    void Start()
    {
        m_line = 0;
        m_due = 0;
        advance();
    }

private:
    // The due time of the next line: its own time, or the previous line's.
    void advance()
    {
        if (m_line >= m_replay.Lines.size())
            return;
        // A line without a time keeps the previous due time; e.g. Time_Ms 3000 at speed 2 is due
        // at 1500 ms, and at speed 0 at once.
        if (const auto& t = m_replay.Lines[m_line].Time_Ms)
            m_due = m_speed > 0 ? int64_t(double(*t) / m_speed) : 0;
    }

    esp3::Replay m_replay;
    std::string m_what;
    double m_speed;
    size_t m_line = 0, m_offset = 0, m_rawDone = 0;
    int64_t m_due = 0;
};

} // namespace

std::unique_ptr<TelegramSource> Open_Serial(const std::string& device)
{
    // Non-blocking so a read never waits; O_NOCTTY keeps the port from becoming the controlling
    // terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Error("The serial port " + device + " cannot be opened: " + std::strerror(errno));
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        const int e = errno;
        ::close(fd);
        throw Error("The serial port " + device + " is no serial port: " + std::strerror(e));
    }
    ::cfmakeraw(&t);
    // After raw mode the frame is forced to 8 data bits, no parity and one stop bit, with hardware
    // and software flow control off, modem lines ignored and the receiver on.
    t.c_cflag &= ~tcflag_t(CSTOPB | PARENB | CRTSCTS | CSIZE);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at 0 a read returns at once, giving 0 when nothing is waiting, so the
    // source is made with zeroIsEnd false.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B57600);
    ::cfsetospeed(&t, B57600);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        const int e = errno;
        ::close(fd);
        throw Error("The serial port " + device + " cannot be set to 57600 8N1: " + std::strerror(e));
    }
    ::tcflush(fd, TCIFLUSH);
    return std::make_unique<FdSource>(fd, "serial " + device, false);
}

std::unique_ptr<TelegramSource> Open_Esp3_Tcp(const std::string& hostPort)
{
    // The last colon splits host and port, so [::1]:9000 keeps the address's own colons; an empty
    // host or port is refused.
    const size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == hostPort.size())
        throw Error("--esp3-tcp takes HOST:PORT, not '" + hostPort + "'");
    std::string host = hostPort.substr(0, colon);
    // Brackets are removed for getaddrinfo, giving ::1 from [::1].
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return std::make_unique<TcpSource>(host, hostPort.substr(colon + 1), hostPort);
}

std::unique_ptr<TelegramSource> Open_Replay(const std::filesystem::path& file, double speed)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw Error("The replay file " + file.string() + " cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    esp3::Replay replay;
    try {
        replay = esp3::Read_Replay(ss.str());
    } catch (const Error& e) {
        throw Error("The replay file " + file.string() + ": " + e.what());
    }
    auto source = std::make_unique<ReplaySource>(std::move(replay), "replay " + file.string(), speed);
    // Sets the first line's due time before any read.
    source->Start();
    return source;
}

} // namespace fabrello::device
