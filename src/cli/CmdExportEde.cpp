// fabrello-cli export-ede: the BACnet EDE file of a configuration, written to
// the named file as the main window's step writes it.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "bacnet/EdeExport.h"

#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    auto pos = ctx.Positionals(2, 2);
    const shell::Workspace ws = Project_Workspace(ctx.workspace, pos[0]);
    bacnet::Export_Ede(ws, pos[1], bacnet::Ede_Local_Time_Now());
    ctx.out << pos[1] << "\n";
    return 0;
}

const CommandRegistration reg("export-ede", "export-ede PROJECT_DIR OUT", run);

} // namespace
} // namespace fabrello::cli
