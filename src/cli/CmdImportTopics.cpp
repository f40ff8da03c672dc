// fabrello-cli import-topics: a CSV list of publish and subscribe rows into
// the configuration, every row checked as the topic tables check it;
// MQTT_Set_Topic.xml is written as the editor's OK writes it, or not at all.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "mqtt/TopicCsv.h"
#include "shell/Message.h"

#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    auto pos = ctx.Positionals(2, 2);
    const shell::Workspace ws = Project_Workspace(ctx.workspace, pos[0]);
    mqtt::TopicTables tables;
    mqtt::Load_Topic_File(ws.MQTT_Set_Topic_File, tables);
    std::string bytes, error;
    if (!Read_File(pos[1], bytes, &error))
        throw Error(error);
    const shell::MessageTable& messages = shell::Default_Message_Table();
    const mqtt::TopicImport import = mqtt::Import_Topics_Csv(bytes, tables, messages);
    return Finish_Import(ctx, import.Preview,
                         [&] { mqtt::Save_Topic_File(ws.MQTT_Set_Topic_File, import.Result); });
}

const CommandRegistration reg("import-topics", "import-topics PROJECT_DIR IN.csv", run);

} // namespace
} // namespace fabrello::cli
