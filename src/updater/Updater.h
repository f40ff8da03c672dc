#pragma once
// The updater's work: one boot session with the device of a hand-off file and
// its operations in order (erase, write, read back, checksum record, internal
// data, start of the application), with progress for a window or a console.
#include "updater/ExitStatus.h"
#include "updater/HandOffReader.h"

#include "boot/Client.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fabrello::updater {

enum class OperationState { Waiting, Running, Done, Failed };

struct OperationProgress {
    std::string name;     // the file name without its folder
    uint32_t address = 0; // where it goes
    uint64_t size = 0;    // bytes of the file
    uint64_t done = 0;    // bytes written plus bytes read back so far
    uint64_t total = 0;   // size, twice with read-back
    OperationState state = OperationState::Waiting;
    std::string phase;    // what runs now: "erase", "write", "read back", ...
};

struct UpdateProgress {
    std::vector<OperationProgress> operations;
    int current = -1;         // index of the running operation
    uint64_t done = 0;        // over all operations
    uint64_t total = 0;
    uint64_t bytesSent = 0;   // file bytes sent to the device (repeats not counted)
    uint64_t retries = 0;     // datagrams sent again
    double seconds = 0;       // since the start
    bool finished = false;
    int status = Exit_Success;
    std::string message;      // the result when finished
};

struct UpdateCallbacks {
    // A fresh picture of the progress: after each phase and every few answers.
    std::function<void(const UpdateProgress&)> progress;
    // One line for each step, for the console and logs.
    std::function<void(const std::string&)> line;
};

struct UpdateResult {
    int status = Exit_Success;
    std::string message;
};

// The progress picture before anything is sent.
UpdateProgress Initial_Progress(const HandOff& handOff);

// The folder the result of an update of 'handOff' is kept in: that of its
// configuration banks (a configuration's bin folder); nullopt for a transfer
// of the firmware alone, which names no configuration.
std::optional<std::filesystem::path> Result_Folder(const HandOff& handOff);
// Writes the result file (updater/UpdateResult.h) into Result_Folder; a write
// that fails is told on callbacks.line and changes nothing else.
void Keep_Result(const HandOff& handOff, const UpdateResult& result, uint64_t bytes, uint64_t repeats,
                 const UpdateCallbacks& callbacks);

// Runs every operation of 'handOff' (loaded by Load_Hand_Off) and keeps its
// result (Keep_Result). Never throws:
// the result's status says how it ended (ExitStatus) and its message why.
UpdateResult Run_Update(const HandOff& handOff, const UpdateCallbacks& callbacks,
                        const std::atomic<bool>* cancel = nullptr,
                        boot::ClientOptions options = {});

// Runs the updater for a hand-off file with lines on 'out' (the console mode).
int Run_Console(const std::filesystem::path& handOffFile, std::FILE* out, std::FILE* err);

} // namespace fabrello::updater
