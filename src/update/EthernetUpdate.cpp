/*
 * Turns the update dialog's values into an update run and builds the message texts it shows.
 * Run_Ethernet_Update checks the address text, pings the device, stores the choice, writes the
 * hand-off file and starts the updater, reporting each phase to the window's hooks. A failure
 * before the hand-off ends the run with a message box and leaves the settings unchanged.
 */
#include "update/EthernetUpdate.h"

#include "update/HandOff.h"

#include <cerrno>
#include <cstring>

namespace fabrello::update {

std::string Updater_Start_Error(const shell::MessageTable& messages,
                                const std::filesystem::path& program, int error)
{
    std::string reason;
    // errno values map onto messages. A missing program or folder gives 941, a program that cannot
    // be run gives 942, and anything else gives the system's text. For example, ENOENT yields
    // message 940, the path and message 941 on three lines.
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        reason = messages.Text(941);
        break;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case EISDIR:
        reason = messages.Text(942);
        break;
    default:
        reason = std::strerror(error);
        break;
    }
    return messages.Text(940) + "\n" + program.string() + "\n" + reason;
}

std::string Checking_Text(const shell::MessageTable& messages, const std::string& address)
{
    return messages.Text(943) + " " + address;
}

EthernetUpdateResult Run_Ethernet_Update(const UpdateChoice& choice, shell::AppSettings& settings,
                                         const shell::Workspace& workspace,
                                         ReachabilityCheck& check, Prompter& prompter,
                                         const shell::MessageTable& messages,
                                         const EthernetUpdateHooks& hooks,
                                         std::chrono::milliseconds updaterLimit)
{
    auto phase = [&](UpdatePhase p) {
        if (hooks.phaseChanged)
            hooks.phaseChanged(p);
    };
    EthernetUpdateResult result;
    const std::string address = choice.Address();
    // Fields that do not form an address are refused before anything is sent:
    // the echo would otherwise look the text up as a host name.
    if (!Is_Device_Address(address)) {
        prompter.Error(messages.Text(937));
        result.outcome = UpdateOutcome::Address_Error;
        return result;
    }
    phase(UpdatePhase::Checking);
    const bool answered = check.Send_Ping(address, hooks.processEvents);
    if (!answered) {
        // Idle is announced before the message box, as the hooks require.
        phase(UpdatePhase::Idle);
        // Only No_Answer counts as a missing device; any other failed result is reported as an
        // address that could not be used.
        if (check.ping_res == EchoResult::No_Answer) {
            prompter.Warning(messages.Text(936));
            result.outcome = UpdateOutcome::Device_Not_Found;
        } else {
            prompter.Error(messages.Text(937));
            result.outcome = UpdateOutcome::Address_Error;
        }
        return result;
    }
    Remember_Update_Choice(settings, choice);
    Compile_XML_Parameter_New_Boot(workspace, address, choice.option, choice.readBack);
    // Updater_Run is set before the start, so it holds even when the updater fails to start;
    // result.updater then tells why.
    result.outcome = UpdateOutcome::Updater_Run;
    const std::filesystem::path updater = workspace.Programs_Dir / kUpdaterFileName;
    phase(UpdatePhase::Updater_Running);
    result.updater = Start_Program(updater, {}, updaterLimit, hooks.whileUpdaterRuns);
    phase(UpdatePhase::Idle);
    // Pressing the button and seeing nothing happen tells the user nothing:
    // say which program could not be started and why.
    if (!result.updater.started)
        prompter.Error(Updater_Start_Error(messages, updater, result.updater.error));
    return result;
}

} // namespace fabrello::update
