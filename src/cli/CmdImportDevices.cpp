// fabrello-cli import-devices: a CSV list of EnOcean devices into the
// configuration, every row checked as the device and variable dialogs check
// it; EnOcean.xml is written as the editor's OK writes it, or not at all.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "enocean/DeviceCsv.h"
#include "enocean/EnOceanFile.h"
#include "shell/Message.h"

#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    auto pos = ctx.Positionals(2, 2);
    const shell::Workspace ws = Project_Workspace(ctx.workspace, pos[0]);
    const enocean::TDevList devices = Project_Devices(ws);
    std::string bytes, error;
    if (!Read_File(pos[1], bytes, &error))
        throw Error(error);
    const auto catalog = Program_Catalog(ctx.workspace);
    const shell::MessageTable& messages = shell::Default_Message_Table();
    const enocean::DeviceImport import = enocean::Import_Devices_Csv(bytes, devices, *catalog, messages);
    return Finish_Import(ctx, import.Preview, [&] { enocean::Save_Configuration(import.Result, ws.EnOcean_File); });
}

const CommandRegistration reg("import-devices", "import-devices PROJECT_DIR IN.csv", run);

} // namespace
} // namespace fabrello::cli
