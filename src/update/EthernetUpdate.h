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

#include <functional>

namespace fabrello::update {

enum class UpdateOutcome {
    Device_Not_Found, // no answer in time: warning 936 shown, nothing stored or written
    Address_Error,    // the echo could not be sent: error 937 shown, nothing stored or written
    Updater_Run       // choice stored, hand-off file written, updater started (or not startable)
};

struct EthernetUpdateResult {
    UpdateOutcome outcome = UpdateOutcome::Address_Error;
    StartResult updater; // meaningful for Updater_Run
};

// Runs the whole update step for the values of the dialog. The settings change
// only after the device answered. A hand-off file that cannot be written throws
// fabrello::Error (the general error box shows it) and the updater is not started;
// the address and options are remembered by then.
EthernetUpdateResult Run_Ethernet_Update(const UpdateChoice& choice, shell::AppSettings& settings,
                                         const shell::Workspace& workspace,
                                         ReachabilityCheck& check, Prompter& prompter,
                                         const shell::MessageTable& messages,
                                         const std::function<void()>& processEvents = {},
                                         std::chrono::milliseconds updaterLimit = kUpdaterWaitLimit);

} // namespace fabrello::update
