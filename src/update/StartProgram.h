#pragma once
// Starting the external updater and waiting for it.
#include <chrono>
#include <filesystem>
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
};

// Starts 'program' with 'parameters' in the current working folder and waits,
// looking every 10 ms, until it exits or 'limit' has passed; then returns
// without touching it (a program still running goes on). A program that is
// missing or cannot be started returns at once with started == false; the
// exit code is not used. No events are processed while waiting.
StartResult Start_Program(const std::filesystem::path& program,
                          const std::vector<std::string>& parameters = {},
                          std::chrono::milliseconds limit = kUpdaterWaitLimit);

} // namespace fabrello::update
