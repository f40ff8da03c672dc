#include "device/TelegramSource.h"

#include "base/Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netdb.h>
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
    ~FdSource() override { ::close(m_fd); }
    std::string Describe() const override { return m_what; }
    int Fd() const override { return m_fd; }
    size_t Read(std::span<uint8_t> buf, int64_t) override
    {
        const ssize_t n = ::read(m_fd, buf.data(), buf.size());
        if (n > 0)
            return size_t(n);
        if ((n < 0 && (errno == EAGAIN || errno == EINTR)) || (n == 0 && !m_zeroIsEnd))
            return 0;
        throw Error(m_what + (n == 0 ? " ended" : std::string(" failed: ") + std::strerror(errno)));
    }

private:
    int m_fd;
    std::string m_what;
    bool m_zeroIsEnd;
};

class ReplaySource : public TelegramSource {
public:
    ReplaySource(esp3::Replay replay, std::string what, double speed)
        : m_replay(std::move(replay)), m_what(std::move(what)), m_speed(speed)
    {
    }
    std::string Describe() const override { return m_what; }
    int64_t Next_Due() const override
    {
        if (Finished())
            return std::numeric_limits<int64_t>::max();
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
            const size_t n = std::min(buf.size(), m_replay.Raw.size() - m_rawDone);
            std::memcpy(buf.data(), m_replay.Raw.data() + m_rawDone, n);
            m_rawDone += n;
            return n;
        }
        // Whole lines: every line due now, as many as fit.
        size_t n = 0;
        while (m_line < m_replay.Lines.size() && (m_speed <= 0 || m_due <= nowMs)) {
            const auto& bytes = m_replay.Lines[m_line].Bytes;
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
    t.c_cflag &= ~tcflag_t(CSTOPB | PARENB | CRTSCTS | CSIZE);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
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
    const size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == hostPort.size())
        throw Error("--esp3-tcp takes HOST:PORT, not '" + hostPort + "'");
    std::string host = hostPort.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string port = hostPort.substr(colon + 1);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0)
        throw Error("The transceiver " + hostPort + " cannot be found: " + ::gai_strerror(rc));
    std::string why = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ::freeaddrinfo(found);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            return std::make_unique<FdSource>(fd, "ESP3 over TCP " + hostPort, true);
        }
        why = std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    throw Error("No connection to the transceiver " + hostPort + ": " + why);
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
    source->Start();
    return source;
}

} // namespace fabrello::device
