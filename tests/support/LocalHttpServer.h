/*
 * The constructor binds the listening socket to port 0 on loopback and reads back the port the
 * kernel chose. Only then does it start a thread running serve, which loops until the destructor
 * sets m_stop. The destructor joins that thread before closing the held and listening sockets, so
 * no descriptor is closed while serve may still use it. Requests are appended under m_mutex on the
 * server thread and copied out by requests on the test's thread.
 */
#pragma once
// A one-purpose HTTP server on 127.0.0.1 for tests of the version check: it
// accepts connections on an ephemeral port, records each request and answers
// every one with the same prepared bytes, or never answers at all.
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fabrello::test {

// A complete HTTP/1.0 response with the given status and body.
inline std::string Http_Response(int status, const std::string& body,
                                 const std::string& extraHeaders = "")
{
    // Only 200, 302 and 404 get their usual reason phrase; any other status gets the word
    // "Status", so 500 gives "HTTP/1.0 500 Status".
    const char* reason = status == 200 ? "OK" : status == 302 ? "Found" : status == 404 ? "Not Found" : "Status";
    // extraHeaders is spliced in directly before Content-Length, so each header it holds must end
    // with its own CRLF.
    return "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/html\r\n"
           + extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class LocalHttpServer {
public:
    enum class Mode { Answer, Never_Answer };

    explicit LocalHttpServer(std::string response, Mode mode = Mode::Answer)
        : m_response(std::move(response)), m_mode(mode)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free ephemeral port, which getsockname then writes back
        // into addr.
        addr.sin_port = 0;
        socklen_t size = sizeof addr;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::listen(m_listen, 8) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
            throw std::runtime_error("cannot open a test server on 127.0.0.1");
        m_port = ntohs(addr.sin_port);
        // The thread starts last, once m_listen and m_port are set, because serve reads m_listen
        // at once.
        m_thread = std::thread([this] { serve(); });
    }

    ~LocalHttpServer()
    {
        // waitReadable polls in 20 ms slices, so serve sees this flag within about that time and
        // join returns.
        m_stop = true;
        m_thread.join();
        // Silent connections are closed only here, after the thread can no longer add to m_held,
        // so a client sees them stay open for the server's whole life.
        for (int fd : m_held)
            ::close(fd);
        ::close(m_listen);
    }

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return m_port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    std::vector<std::string> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    // Returns true once fd is readable (for the listening socket, a pending connection), and false
    // only after m_stop is set; poll errors and timeouts just loop again.
    bool waitReadable(int fd)
    {
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, 20);
            if (r > 0)
                return true;
        }
        return false;
    }

    void serve()
    {
        while (waitReadable(m_listen)) {
            int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            if (m_mode == Mode::Never_Answer) {
                m_held.push_back(fd); // keep the connection open and silent
                continue;
            }
            std::string request;
            char buf[4096];
            // Reads only up to the blank line that ends the headers. A peer close, a receive error
            // or a stop ends the read early, and whatever arrived is still recorded, possibly an
            // empty string.
            while (request.find("\r\n\r\n") == std::string::npos && waitReadable(fd)) {
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, size_t(n));
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            size_t sent = 0;
            while (sent < m_response.size()) {
                // MSG_NOSIGNAL keeps a client that already hung up from raising SIGPIPE in the
                // test process; a partial send resumes from sent.
                ssize_t n = ::send(fd, m_response.data() + sent, m_response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }

    std::string m_response;
    Mode m_mode;
    int m_listen = -1;
    int m_port = 0;
    // Written by the destructor and read by the server thread, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<int> m_held;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

} // namespace fabrello::test
