// fabrello-cli export-gsd: the PROFIBUS GSD file of a configuration, written
// to the named file as the main window's step writes it.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"
#include "base/Error.h"

#include "base/Prompter.h"
#include "fieldbus/GsdExport.h"
#include "shell/MessageTable.h"

#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    auto pos = ctx.Positionals(2, 2);
    const shell::Workspace ws = Project_Workspace(ctx.workspace, pos[0]);
    // Without communication parameters the step refuses with its message.
    shell::MessageTable messages;
    messages.Load_Default_Messages();
    RecordingPrompter prompter;
    if (!fieldbus::PROFIBUS_GSD_Can_Start(ws, messages, prompter))
        throw Error(prompter.shown.front().text);
    fieldbus::Export_Gsd(ws, pos[1]);
    ctx.out << pos[1] << "\n";
    return 0;
}

const CommandRegistration reg("export-gsd", "export-gsd PROJECT_DIR OUT", run);

} // namespace
} // namespace fabrello::cli
