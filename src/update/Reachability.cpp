/*
 * Measures whether a device answers ICMP echo. Send_Ping repeats echo attempts through the
 * EchoBackend, PingReply turns each reply into ping_res, and attempts and answered count the run.
 * Time comes from a CheckClock, the steady clock unless the caller passes another, so a test clock
 * can drive the five-second limit.
 */
#include "update/Reachability.h"

#include <thread>

namespace fabrello::update {

using std::chrono::milliseconds;

milliseconds SteadyCheckClock::Now()
{
    return std::chrono::duration_cast<milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyCheckClock::Sleep(milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

// With no clock given, m_clock refers to the member m_steady, which lives exactly as long as the
// check.
ReachabilityCheck::ReachabilityCheck(EchoBackend& backend, CheckClock* clock)
    : m_backend(backend), m_clock(clock ? *clock : m_steady)
{
}

void ReachabilityCheck::PingReply(const EchoReply& reply)
{
    // A Reply that carried no bytes counts as No_Answer, the same as a missing reply.
    ping_res = reply.status == EchoStatus::Reply && reply.bytesReceived > 0 ? EchoResult::Answered : EchoResult::No_Answer;
}

bool ReachabilityCheck::Send_Ping(const std::string& target,
                                  const std::function<void()>& processEvents)
{
    ping_res = EchoResult::None;
    attempts = 0;
    answered = 0;
    const milliseconds first = m_clock.Now();
    for (;;) {
        const milliseconds begin = m_clock.Now();
        const EchoReply reply = m_backend.Echo(target, target, kAttemptTime);
        ++attempts;
        if (reply.status == EchoStatus::Send_Failed)
            return false;
        PingReply(reply);
        // The window handles its pending events between two attempts; should an
        // attempt come back without an outcome, it waits for one up to the
        // attempt's time, pausing between rounds of events.
        for (;;) {
            if (processEvents)
                processEvents();
            if (ping_res != EchoResult::None || m_clock.Now() - begin >= kAttemptTime)
                break;
            m_clock.Sleep(kEventPause);
        }
        if (ping_res == EchoResult::Answered)
            ++answered;
        // If every attempt takes its full 400 ms, the check ends after the attempt that finishes
        // at 5200 ms, the first one past 5000 ms: 13 attempts.
        if (answered >= 2 || m_clock.Now() - first > kCheckTime)
            break;
    }
    return ping_res == EchoResult::Answered;
}

} // namespace fabrello::update
