#pragma once
// A mosquitto broker for one test: /usr/sbin/mosquitto with a generated
// configuration, listening on 127.0.0.1 on a port that was free, stopped by
// its pid. It can be stopped and started again on the same port (with
// persistence on, its sessions and queued messages survive), and it can speak
// TLS with the files a test made.
#include "TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace fabrello::test {

struct BrokerOptions {
    bool persistence = false;
    // TLS: all three set makes the listener a TLS listener.
    std::filesystem::path caFile, certFile, keyFile;
    bool requireCertificate = false; // clients must show a certificate signed by caFile
};

class MosquittoBroker {
public:
    // Starts the broker and waits until it accepts connections; throws
    // std::runtime_error when it does not come up.
    explicit MosquittoBroker(BrokerOptions options = {});
    ~MosquittoBroker();

    uint16_t Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // SIGTERM and wait: with persistence the broker writes its database.
    void Stop();
    // Starts it again on the same port.
    void Start();
    // What the broker logged so far.
    std::string Log() const;

private:
    BrokerOptions m_options;
    TempDir m_dir;
    uint16_t m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
    std::string m_log; // of the runs that ended
};

// A port on 127.0.0.1 that nobody listened on a moment ago.
uint16_t Free_Port();
// True when a TCP connection to 127.0.0.1:port is accepted.
bool Port_Accepts(uint16_t port);

} // namespace fabrello::test
