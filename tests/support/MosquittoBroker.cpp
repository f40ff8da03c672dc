/*
 * Free_Port finds a port by binding to port 0 and closing the socket, so the port is only likely
 * to stay free; the constructor therefore retries with a fresh port up to ten times when Start
 * throws. Start writes mosquitto.conf into the broker's own temp folder, launches the broker, and
 * polls with Port_Accepts until it accepts, exits or 10 s pass. Stop and the destructor move the
 * process's output into m_log, so Log covers the ended runs plus the running one. Start after Stop
 * reuses m_port and m_dir, which is what lets persisted sessions come back.
 */
#include "MosquittoBroker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fabrello::test {

namespace {

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

// The socket is closed before returning, so another process may take the port in between.
uint16_t Free_Port()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (s >= 0)
            ::close(s);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    ::close(s);
    return ntohs(a.sin_port);
}

// Used as the readiness probe; the connection is closed at once and nothing is sent.
bool Port_Accepts(uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a = loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

MosquittoBroker::MosquittoBroker(BrokerOptions options) : m_options(std::move(options))
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        m_port = Free_Port();
        try {
            Start();
            return;
        } catch (const std::runtime_error&) {
            // another run took the port between the look and the start
        }
    }
    throw std::runtime_error("mosquitto did not start: " + Log());
}

MosquittoBroker::~MosquittoBroker()
{
    Stop();
}

void MosquittoBroker::Start()
{
    const auto conf = m_dir / "mosquitto.conf";
    {
        std::ofstream c(conf);
        c << "listener " << m_port << " 127.0.0.1\n";
        c << "allow_anonymous true\n";
        // Started as root, mosquitto would change to its own user and lose
        // the test's files; this keeps the user that runs the tests.
        if (const passwd* pw = ::getpwuid(::getuid()))
            c << "user " << pw->pw_name << "\n";
        c << "log_dest stdout\nlog_type all\nconnection_messages true\n";
        if (m_options.persistence)
            c << "persistence true\npersistence_location " << m_dir.path().string() << "/\nautosave_interval 1\n";
        else
            c << "persistence false\n";
        // Only certFile is checked; once it is set, caFile and keyFile are written as they are,
        // even if empty.
        if (!m_options.certFile.empty()) {
            c << "cafile " << m_options.caFile.string() << "\n";
            c << "certfile " << m_options.certFile.string() << "\n";
            c << "keyfile " << m_options.keyFile.string() << "\n";
            c << "require_certificate " << (m_options.requireCertificate ? "true" : "false") << "\n";
        }
    }
    m_process = std::make_unique<ChildProcess>("/usr/sbin/mosquitto", std::vector<std::string>{"-c", conf.string()});
    // Waits up to 10 s, checking every 20 ms; a broker that has already exited ends the wait
    // early.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (Port_Accepts(m_port))
            return;
        if (!m_process->Running())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The log is read before the reset, because this failed run is not added to m_log and is gone
    // once m_process is dropped.
    const std::string log = Log();
    m_process.reset();
    throw std::runtime_error("mosquitto on port " + std::to_string(m_port) + " did not come up: " + log);
}

void MosquittoBroker::Stop()
{
    if (m_process) {
        m_process->Stop();
        // The run's output is kept before the ChildProcess is dropped, so Log still shows it after
        // Stop; a second Stop does nothing.
        m_log += m_process->Out() + m_process->Err();
        m_process.reset();
    }
}

std::string MosquittoBroker::Log() const
{
    return m_log + (m_process ? m_process->Out() + m_process->Err() : std::string());
}

} // namespace fabrello::test
