#pragma once
// The update button of the Ethernet layout, without the dialog: check that the
// device answers, remember the choice, write the hand-off file, start the
// updater and wait for it.
#include "base/Prompter.h"
#include "shell/AppSettings.h"
#include "shell/MessageTable.h"
#include "shell/Workspace.h"
#include "update/Reachability.h"
#include "update/StartProgram.h"
#include "update/UpdateOptions.h"

#include <filesystem>
#include <functional>

namespace fabrello::update {

enum class UpdateOutcome {
    Device_Not_Found, // no answer in time: warning 936 shown, nothing stored or written
    Address_Error,    // the echo could not be sent: error 937 shown, nothing stored or written
    Updater_Run       // choice stored, hand-off file written, updater started (or its failure shown)
};

struct EthernetUpdateResult {
    UpdateOutcome outcome = UpdateOutcome::Address_Error;
    StartResult updater; // meaningful for Updater_Run
};

// What the update is doing, for the window to show.
enum class UpdatePhase {
    Checking,        // echo requests go out; the window handles its events between them
    Updater_Running, // the updater was started (or is being started); the window only repaints
    Idle             // the work is over; a message box may follow
};

// Where the window takes part in the update. Every member may be empty.
struct EthernetUpdateHooks {
    // Runs between echo attempts (the window handles its pending events).
    std::function<void()> processEvents;
    // Runs when the phase changes, before any message box of that phase.
    std::function<void(UpdatePhase)> phaseChanged;
    // Runs every 10 ms while the updater is waited for; must not take user input.
    std::function<void()> whileUpdaterRuns;
};

// The message texts that name an updater that could not be started: message
// 940, the program's path, and why (941 missing, 942 not runnable, else the
// system's own words).
std::string Updater_Start_Error(const shell::MessageTable& messages,
                                const std::filesystem::path& program, int error);

// Message 943 and the address being checked.
std::string Checking_Text(const shell::MessageTable& messages, const std::string& address);

// Runs the whole update step for the values of the dialog. The settings change
// only after the device answered. A hand-off file that cannot be written throws
// fabrello::Error (the general error box shows it) and the updater is not started;
// the address and options are remembered by then. An updater that cannot be
// started is reported in an error box (Updater_Start_Error); the hand-off file
// stays written.
EthernetUpdateResult Run_Ethernet_Update(const UpdateChoice& choice, shell::AppSettings& settings,
                                         const shell::Workspace& workspace,
                                         ReachabilityCheck& check, Prompter& prompter,
                                         const shell::MessageTable& messages,
                                         const EthernetUpdateHooks& hooks = {},
                                         std::chrono::milliseconds updaterLimit = kUpdaterWaitLimit);

} // namespace fabrello::update
