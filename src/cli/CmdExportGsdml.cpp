// fabrello-cli export-gsdml: the PROFINET GSDML file of a configuration,
// written to the named file as the main window's step writes it.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "fieldbus/GsdmlExport.h"

#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    auto pos = ctx.Positionals(2, 2);
    const shell::Workspace ws = Project_Workspace(ctx.workspace, pos[0]);
    fieldbus::Export_Gsdml(ws, pos[1]);
    ctx.out << pos[1] << "\n";
    return 0;
}

const CommandRegistration reg("export-gsdml", "export-gsdml PROJECT_DIR OUT", run);

} // namespace
} // namespace fabrello::cli
