#include "update/EthernetUpdate.h"

#include "update/HandOff.h"

namespace fabrello::update {

EthernetUpdateResult Run_Ethernet_Update(const UpdateChoice& choice, shell::AppSettings& settings,
                                         const shell::Workspace& workspace,
                                         ReachabilityCheck& check, Prompter& prompter,
                                         const shell::MessageTable& messages,
                                         const std::function<void()>& processEvents,
                                         std::chrono::milliseconds updaterLimit)
{
    EthernetUpdateResult result;
    const std::string address = choice.Address();
    if (!check.Send_Ping(address, processEvents)) {
        if (check.ping_res == 2) {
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
    result.outcome = UpdateOutcome::Updater_Run;
    result.updater = Start_Program(workspace.Program_Dir / kUpdaterFileName, {}, updaterLimit);
    return result;
}

} // namespace fabrello::update
