// fabrello-cli handoff: writes Ethernet_Update.xml as the update dialog does,
// without the echo check and without starting the updater.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"
#include "base/Error.h"
#include "update/HandOff.h"

#include <filesystem>

namespace fabrello::cli {
namespace {

int parseChoice(const std::string& option, const std::string& text, int max)
{
    if (text.size() != 1 || text[0] < '0' || text[0] > char('0' + max))
        throw UsageError(option + " must be a number from 0 to " + std::to_string(max));
    return text[0] - '0';
}

int run(Context& ctx)
{
    std::string ip, option = "0", readBack = "1";
    if (!ctx.Take_Option("--ip", ip))
        throw UsageError("--ip is required");
    ctx.Take_Option("--option", option);
    ctx.Take_Option("--read-back", readBack);
    const auto positionals = ctx.Positionals(1, 1);
    if (ip.empty())
        throw UsageError("--ip needs an address");
    // The same addresses as the update dialog, no other text.
    if (!update::Is_Device_Address(ip))
        throw UsageError("--ip: " + update::Device_Address_Error(ip));
    const int optionIndex = parseChoice("--option", option, 2);
    const bool withReadBack = parseChoice("--read-back", readBack, 1) == 1;

    const shell::Workspace ws = Project_Workspace(ctx.workspace, positionals[0]);
    // An installed program writes the hand-off file into the user's data
    // folder, which a first run has yet to make.
    if (ws.Layout == shell::Program_Layout::Installed)
        ws.Create_Folders();
    update::Compile_XML_Parameter_New_Boot(ws, ip, optionIndex, withReadBack);
    return 0;
}

const CommandRegistration reg("handoff",
                              "handoff PROJECT_DIR --ip A.B.C.D [--option 0|1|2] [--read-back 0|1]",
                              run);

} // namespace
} // namespace fabrello::cli
