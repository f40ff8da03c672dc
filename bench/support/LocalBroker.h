/*
 * Runs an MQTT test bench on loopback. LocalBroker picks a port with Free_Port, writes a mosquitto
 * configuration into its temporary folder, starts the broker as a Child and polls Port_Accepts
 * until the broker listens. Subscriber then connects to that port with libmosquitto, whose network
 * loop runs on its own thread and stores arrival stamps under a mutex; the benchmark thread reads
 * them through Wait_For and Arrivals. A Subscriber needs the broker to be accepting already, since
 * its constructor connects and waits for the subscriptions to be acknowledged. Process_Cpu_Seconds
 * and Cpu_Seconds return running totals, so the cost of a run is the difference between two
 * readings.
 */
#pragma once
// What the converter's benchmark talks to: a mosquitto broker of its own on
// 127.0.0.1 (a port that was free, stopped by its pid), a subscriber that
// notes when each message arrived, and a child program started and stopped by
// its pid. Failures throw std::runtime_error.
#include <mosquitto.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// posix_spawn takes the environment as an argument; passing this process's environ lets the child
// inherit its variables.
extern char** environ;

namespace fabrello::bench {

// mkdtemp replaces the six X characters in place, which is why the template is a mutable string
// and its data() is passed.
inline std::filesystem::path Make_Temp_Dir(const std::string& stem)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

// Port and address are put in network byte order; port 0 lets the kernel choose a port at bind.
inline sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Binding to port 0 and reading the result back with getsockname gives a port that was free at
// that moment. The socket is closed before mosquitto binds, so another program can take the port
// in between, and LocalBroker retries for that case.
inline uint16_t Free_Port()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    const bool ok = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    if (s >= 0)
        ::close(s);
    if (!ok)
        throw std::runtime_error("no free port on 127.0.0.1");
    return ntohs(a.sin_port);
}

// A successful connect means something is listening on that loopback port.
inline bool Port_Accepts(uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a = Loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// A program run as a child, its output to 'log'; ended by its pid.
class Child {
public:
    // argv points into the strings of 'all', so 'all' must stay alive until posix_spawn returns.
    // In the child, fd 1 is opened on 'log' (truncated) and fd 2 is duplicated from it, so stdout
    // and stderr both go to the file.
    Child(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& log)
    {
        std::vector<std::string> all{exe};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        const int rc = ::posix_spawn(&m_pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0)
            throw std::runtime_error(exe + " cannot be started");
    }
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }
    // The child is reaped without blocking. Once reaped, m_pid becomes -1 and m_status holds the
    // exit code, or -1 if a signal ended the child; later calls return false without calling
    // waitpid.
    bool Running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return false;
        }
        return true;
    }
    int Status() const { return m_status; }
    // SIGTERM, SIGKILL after five seconds.
    void Stop()
    {
        if (!Running())
            return;
        ::kill(m_pid, SIGTERM);
        // 500 polls 10 ms apart give the five seconds of grace.
        for (int i = 0; i < 500 && Running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // After SIGKILL, a blocking waitpid reaps the child; m_status stays -1 in this case.
        if (Running()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// The CPU time of this process (every thread) so far, in seconds.
inline double Process_Cpu_Seconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // Seconds and microseconds are summed separately. Example: user 1 s 500000 µs plus system 0 s
    // 250000 µs gives 1 + 0.75 = 1.75.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

class LocalBroker {
public:
    LocalBroker() : m_dir(Make_Temp_Dir("fabrello-bench-broker"))
    {
        // There are up to ten attempts, each with a fresh port. Each attempt checks the port up to
        // 500 times, 20 ms apart (about ten seconds), and gives up early if mosquitto has exited.
        for (int attempt = 0; attempt < 10; ++attempt) {
            m_port = Free_Port();
            {
                std::ofstream c(m_dir / "mosquitto.conf");
                c << "listener " << m_port << " 127.0.0.1\nallow_anonymous true\npersistence false\n"
                  << "log_dest none\nmax_queued_messages 0\n";
                if (const passwd* pw = ::getpwuid(::getuid()))
                    c << "user " << pw->pw_name << "\n";
            }
            m_process = std::make_unique<Child>("/usr/sbin/mosquitto",
                                                std::vector<std::string>{"-c", (m_dir / "mosquitto.conf").string()},
                                                m_dir / "mosquitto.log");
            for (int i = 0; i < 500 && m_process->Running(); ++i) {
                if (Port_Accepts(m_port))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Resetting the Child stops it through its destructor: SIGTERM, then SIGKILL if
            // needed.
            m_process.reset(); // another program took the port meanwhile: another one
        }
        throw std::runtime_error("mosquitto did not start on 127.0.0.1");
    }
    ~LocalBroker()
    {
        m_process.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    uint16_t Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The broker's CPU time so far (user and system), in seconds.
    double Cpu_Seconds() const
    {
        // The command name in /proc/<pid>/stat sits in parentheses and may contain spaces. Parsing
        // therefore starts two characters past the last ')', at field 3.
        std::ifstream in("/proc/" + std::to_string(m_process->Pid()) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string f;
        unsigned long long utime = 0, stime = 0;
        // Fields 14 and 15 are user and system time in clock ticks. Example: 250 ticks at 100
        // ticks per second gives 2.5 s.
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14)
                utime = std::stoull(f);
            else if (i == 15)
                stime = std::stoull(f);
        }
        return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
    }

private:
    std::filesystem::path m_dir;
    uint16_t m_port = 0;
    std::unique_ptr<Child> m_process;
};

// Subscribes 'filters' with QoS 1 and notes the arrival time of every message
// whose topic 'accept' takes (every one without it); Reset forgets them.
class Subscriber {
public:
    using Clock = std::chrono::steady_clock;

    // m_pending starts at the number of filters, and each acknowledgement lowers it by one. With
    // no filters, the wait at the end returns at once.
    Subscriber(uint16_t port, const std::vector<std::string>& filters,
               std::function<bool(std::string_view)> accept = {})
        : m_accept(std::move(accept)), m_pending(int(filters.size()))
    {
        mosquitto_lib_init();
        // The clean-session flag is set, and 'this' is passed as user data so the callbacks can
        // find the object. This is why copying is deleted: the address must not change.
        m_mosq = mosquitto_new(nullptr, true, this);
        mosquitto_subscribe_callback_set(m_mosq, [](mosquitto*, void* p, int, int, const int*) {
            auto* self = static_cast<Subscriber*>(p);
            std::lock_guard lock(self->m_mutex);
            --self->m_pending;
            self->m_changed.notify_all();
        });
        mosquitto_message_callback_set(m_mosq, [](mosquitto*, void* p, const mosquitto_message* m) {
            auto* self = static_cast<Subscriber*>(p);
            // The time is taken before the filter and before the lock, so neither delays the
            // recorded arrival.
            const auto now = Clock::now();
            if (self->m_accept && !self->m_accept(m->topic))
                return;
            std::lock_guard lock(self->m_mutex);
            self->m_arrivals.push_back(now);
            // Only the awaited count wakes the waiter: a wake-up per message
            // would cost the measured programs a thread switch each.
            if (self->m_arrivals.size() == self->m_awaited)
                self->m_changed.notify_all();
        });
        // The keepalive is 60 s. The && chain stops subscribing at the first failure, and
        // callbacks can only run once mosquitto_loop_start has started the network thread.
        bool ok = mosquitto_connect(m_mosq, "127.0.0.1", port, 60) == MOSQ_ERR_SUCCESS;
        for (const auto& f : filters)
            ok = ok && mosquitto_subscribe(m_mosq, nullptr, f.c_str(), 1) == MOSQ_ERR_SUCCESS;
        if (!ok || mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS)
            throw std::runtime_error("the subscriber cannot connect");
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_pending <= 0; }))
            throw std::runtime_error("the subscription was not acknowledged");
    }
    ~Subscriber()
    {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;

    void Reset()
    {
        std::lock_guard lock(m_mutex);
        m_arrivals.clear();
    }
    // Waits for 'count' messages; the arrival of the last, or throws after 'limit'.
    Clock::time_point Wait_For(size_t count, std::chrono::seconds limit = std::chrono::seconds(120))
    {
        // m_awaited is set under the lock so the message callback sees it. The predicate is
        // checked before the first wait, so an already-reached count returns at once. 'count' must
        // be at least 1, because the stamp returned is the one at index count-1.
        std::unique_lock lock(m_mutex);
        m_awaited = count;
        const bool arrived = m_changed.wait_for(lock, limit, [&] { return m_arrivals.size() >= count; });
        // Resetting m_awaited to 0 stops later messages from waking anyone, because the size is
        // never 0 after a push.
        m_awaited = 0;
        if (!arrived)
            throw std::runtime_error("only " + std::to_string(m_arrivals.size()) + " of " + std::to_string(count)
                                     + " messages arrived");
        return m_arrivals[count - 1];
    }
    // A copy is taken under the lock, so the caller can read it while messages keep arriving.
    std::vector<Clock::time_point> Arrivals() const
    {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }

private:
    mosquitto* m_mosq = nullptr;
    std::function<bool(std::string_view)> m_accept;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_pending; // subscriptions not yet acknowledged
    // The arrival count that should wake Wait_For; it is 0 while nobody is waiting.
    size_t m_awaited = 0;
    std::vector<Clock::time_point> m_arrivals;
};

} // namespace fabrello::bench
