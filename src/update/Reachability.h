#pragma once
// The reachability check run before an update: ICMP echo requests to the
// device until it has answered twice or about five seconds have passed.
#include "update/Echo.h"

#include <chrono>
#include <functional>
#include <string>

namespace fabrello::update {

// The time source of the check; tests replace it to run the five seconds at once.
class CheckClock {
public:
    virtual ~CheckClock() = default;
    virtual std::chrono::milliseconds Now() = 0;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The system's monotonic clock.
class SteadyCheckClock : public CheckClock {
public:
    std::chrono::milliseconds Now() override;
    void Sleep(std::chrono::milliseconds duration) override;
};

// The result of the latest echo attempt.
enum class EchoResult { None = 0, Answered = 1, No_Answer = 2 };

class ReachabilityCheck {
public:
    static constexpr std::chrono::milliseconds kAttemptTime{400};
    static constexpr std::chrono::milliseconds kCheckTime{5000};
    static constexpr std::chrono::milliseconds kEventPause{10};

    // 'clock' defaults to the system's; both must outlive the check.
    explicit ReachabilityCheck(EchoBackend& backend, CheckClock* clock = nullptr);

    // Result of the latest echo attempt: none yet, answered, or no answer in time.
    EchoResult ping_res = EchoResult::None;
    // Attempts made and attempts answered by the last Send_Ping.
    int attempts = 0;
    int answered = 0;

    // Sends echo requests carrying the target's text to 'target' until the
    // second answer, or until more than five seconds have passed since the
    // first attempt began. 'processEvents' (the window's event processing) runs
    // between attempts so the program stays responsive. True when the last
    // attempt was answered. An attempt that cannot be sent at all ends the
    // check at once with false, leaving ping_res as the attempt before left it.
    bool Send_Ping(const std::string& target, const std::function<void()>& processEvents = {});

    // The outcome of one attempt: a reply that carried data counts as an answer.
    void PingReply(const EchoReply& reply);

private:
    EchoBackend& m_backend;
    SteadyCheckClock m_steady;
    CheckClock& m_clock;
};

} // namespace fabrello::update
