#pragma once
// The updater's end of the boot protocol: requests go out with several in
// flight, each is sent again when its answer is late, and answers are matched
// to requests by sequence number, in whatever order they come. When the device
// stays silent on its boot port the client falls back to the second boot port;
// when it stays silent there too, the transfer fails.
#include "boot/Protocol.h"
#include "boot/Udp.h"

#include "base/Error.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace fabrello::boot {

struct Request {
    Command command = Command::Identify;
    uint32_t address = 0;
    std::string payload;
    // Sent only once every request of the run before this index was answered
    // (0: as soon as the window has room). A write waits so for the erase of
    // its bytes, a checksum record for the writes it covers.
    size_t after = 0;
    // A refusal of this request is handed to onAnswer like any answer but does
    // not end the run (a request sent on the chance that it is taken).
    bool mayBeRefused = false;
};

struct Answer {
    Status status = Status::Ok;
    std::string payload;
};

struct ClientOptions {
    size_t window = 16;                                   // requests in flight
    std::chrono::milliseconds initialTimeout{200};        // before a round trip was measured
    std::chrono::milliseconds minTimeout{20};
    std::chrono::milliseconds maxTimeout{1000};
    // Go to application is answered only after the device verified and stored
    // the update: repeating it before this long would only add datagrams.
    std::chrono::milliseconds goToAppTimeout{50};
    int maxTries = 40;                                    // per request
    std::chrono::milliseconds silenceLimit{2500};         // no answer at all: change port, then fail
};

struct ClientStats {
    uint64_t sent = 0;      // datagrams sent, repeats included
    uint64_t retries = 0;   // repeats
    uint64_t answers = 0;   // answers matched to a request
    uint64_t bytesSent = 0; // bytes written to the device (write payloads, repeats not counted)
};

// The device did not answer (after the fall-back port, or after the tries of one request).
class NotAnswering : public Error {
public:
    using Error::Error;
};
// The caller asked to stop.
class Cancelled : public Error {
public:
    using Error::Error;
};

class BootClient {
public:
    // 'device' is the only address this client ever sends to.
    BootClient(uint32_t device, uint16_t port, uint16_t secondaryPort, ClientOptions options = {});

    // Sends the requests in order with up to 'window' in flight (each one no
    // earlier than its 'after' allows), calls 'onSent(index)' when a request
    // leaves for the first time and 'onAnswer(index, answer)' for each answer as
    // it arrives. Stops at the first refusal (an answer that is not Ok) of a
    // request that may not be refused and returns its index; returns nullopt
    // when every request was answered. Throws NotAnswering or Cancelled.
    std::optional<size_t> Run(std::span<const Request> requests,
                              const std::function<void(size_t, const Answer&)>& onAnswer = {},
                              const std::function<void(size_t)>& onSent = {});

    // One request on the current boot port, or on 'port' when given (the
    // application port takes the go-to-boot request). Throws NotAnswering or Cancelled.
    Answer Call(const Request& request, std::optional<uint16_t> port = std::nullopt);

    // Another pair of boot ports for the requests that follow (the same socket,
    // so the device still sees the same client).
    void Use_Ports(uint16_t port, uint16_t secondaryPort);

    uint16_t Port() const { return m_port; }
    bool Fell_Back() const { return m_fellBack; }
    const ClientStats& Stats() const { return m_stats; }
    // Checked between datagrams; when it becomes true the running call throws Cancelled.
    void Set_Cancel_Flag(const std::atomic<bool>* flag) { m_cancel = flag; }

private:
    std::optional<size_t> run(std::span<const Request> requests,
                              const std::function<void(size_t, const Answer&)>& onAnswer,
                              const std::function<void(size_t)>& onSent, std::optional<uint16_t> fixedPort);
    std::chrono::microseconds timeout(int tries) const;

    uint32_t m_device;
    uint16_t m_primary;
    uint16_t m_port;
    uint16_t m_secondary;
    bool m_fellBack = false;
    ClientOptions m_options;
    UdpSocket m_socket;
    uint32_t m_nextSequence;
    ClientStats m_stats;
    double m_srttUs = -1; // smoothed round trip, microseconds; < 0 until measured
    const std::atomic<bool>* m_cancel = nullptr;
};

} // namespace fabrello::boot
