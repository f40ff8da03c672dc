// fabrello-cli export-devices: the configuration's EnOcean devices as a CSV list.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/AtomicFile.h"
#include "enocean/DeviceCsv.h"

#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    auto pos = ctx.Positionals(2, 2);
    const shell::Workspace ws = Project_Workspace(ctx.workspace, pos[0]);
    const enocean::TDevList devices = Project_Devices(ws);
    // The list holds the devices' security keys, as EnOcean.xml does.
    Write_File_Atomic(pos[1], enocean::Devices_Csv(devices), FileAccess::OwnerOnly);
    ctx.out << pos[1] << "\n";
    return 0;
}

const CommandRegistration reg("export-devices", "export-devices PROJECT_DIR OUT.csv", run);

} // namespace
} // namespace fabrello::cli
