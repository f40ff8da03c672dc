// fabrello-cli new: creates a configuration in the program's PROJECTS folder as
// Step 1 "New Configuration" does, and prints its folder.
#include "cli/Cli.h"

#include "base/Error.h"
#include "shell/AppSettings.h"
#include "shell/Configurations.h"
#include "shell/MessageTable.h"
#include "shell/Startup.h"

#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    const auto positionals = ctx.Positionals(1, 1);
    shell::Workspace ws = ctx.workspace;
    ws.Create_Folders();
    const int refused = shell::Create_Configuration(ws, positionals[0]);
    if (refused != 0) {
        // The dialog's own words, in the language of the settings.
        shell::AppSettings settings = shell::AppSettings::Read(shell::Settings_File(ws));
        shell::MessageTable messages;
        messages.Load_Language(ws.Language_Dirs(), settings.language);
        throw Error(messages[refused] + ": " + (ws.Projects_Dir / positionals[0]).string());
    }
    ctx.out << ws.Project_Dir.string() << "\n";
    return 0;
}

const CommandRegistration reg("new", "new NAME", run);

} // namespace
} // namespace fabrello::cli
