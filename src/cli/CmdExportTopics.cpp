// fabrello-cli export-topics: the configuration's publish and subscribe tables as a CSV list.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/AtomicFile.h"
#include "mqtt/TopicCsv.h"

#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    auto pos = ctx.Positionals(2, 2);
    const shell::Workspace ws = Project_Workspace(ctx.workspace, pos[0]);
    mqtt::TopicTables tables;
    mqtt::Load_Topic_File(ws.MQTT_Set_Topic_File, tables);
    Write_File_Atomic(pos[1], mqtt::Topics_Csv(tables));
    ctx.out << pos[1] << "\n";
    return 0;
}

const CommandRegistration reg("export-topics", "export-topics PROJECT_DIR OUT.csv", run);

} // namespace
} // namespace fabrello::cli
