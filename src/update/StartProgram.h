#pragma once
// Starting the external updater and waiting for it.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace fabrello::update {

inline constexpr const char* kUpdaterFileName = "Ethernet_Update";
inline constexpr std::chrono::milliseconds kUpdaterWaitLimit{150000};

struct StartResult {
    bool started = false; // the program could be started
    bool exited = false;  // it ended while we waited
    pid_t pid = -1;       // its process id when started
    int error = 0;        // why it could not be started (an errno value)
};

// Starts 'program' with 'parameters' in the current working folder and waits,
// looking every 10 ms, until it exits or 'limit' has passed; then returns
// without touching it (a program still running goes on, and is collected in
// the background when it ends). A program that is
// missing or cannot be started returns at once with started == false and the
// reason in 'error'; the exit code is not used. 'whileWaiting' runs after each
// pause of the wait (the window repaints there; it must not take user input).
StartResult Start_Program(const std::filesystem::path& program,
                          const std::vector<std::string>& parameters = {},
                          std::chrono::milliseconds limit = kUpdaterWaitLimit,
                          const std::function<void()>& whileWaiting = {});

} // namespace fabrello::update
