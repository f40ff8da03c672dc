#pragma once
// The result of the last update of a configuration, kept beside its bank files
// (bin/Update_Result.xml): written by the updater when a transfer ends, read
// by the configurator to show how the last update went.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace fabrello::updater {

inline constexpr const char* kUpdateResultFileName = "Update_Result.xml";

enum class UpdateEnd { Success, Failed, Stopped };

struct UpdateResultFile {
    UpdateEnd Outcome = UpdateEnd::Success;
    std::string Time;      // local time the transfer ended, "YYYY-MM-DD hh:mm:ss"
    uint64_t Bytes = 0;    // file bytes sent to the device
    uint64_t Repeats = 0;  // datagrams sent again
    std::string Reason = {}; // why it failed or stopped, in the updater's words; empty after a success
    int Exit_Status = -1;  // the updater's exit status (ExitStatus.h); -1 when the file does not say
};

// The path of the result file in a configuration's bin folder.
std::filesystem::path Update_Result_Path(const std::filesystem::path& binDir);

// Writes the result atomically into 'binDir' (which must exist); throws
// fabrello::Error naming the file when it cannot be written.
void Write_Update_Result(const std::filesystem::path& binDir, const UpdateResultFile& result);

// Reads the result of 'binDir'; nullopt when there is none or it cannot be
// read (a damaged file is treated as no result rather than a wrong one).
std::optional<UpdateResultFile> Read_Update_Result(const std::filesystem::path& binDir);

// The local time now in the file's form.
std::string Result_Time_Now();

} // namespace fabrello::updater
