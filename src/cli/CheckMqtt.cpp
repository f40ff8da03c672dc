// The topic editor's OK checks for "fabrello-cli check".
#include "cli/Check.h"

#include "base/Prompter.h"
#include "mqtt/TopicCheck.h"
#include "mqtt/TopicTables.h"

namespace fabrello::cli {
namespace {

// Loads only the topic file. The texts the check gives the prompter become the report lines, and
// an Error thrown while loading reaches the check command instead.
std::vector<std::string> checkTopics(const shell::Workspace& workspace,
                                     const shell::MessageTable& messages)
{
    mqtt::TopicTables tables;
    mqtt::Load_Topic_File(workspace.MQTT_Set_Topic_File, tables);
    RecordingPrompter prompter;
    mqtt::Controllo_dati(tables, messages, prompter);
    return prompter.texts();
}

// Order 20 places these lines between ParGen.xml (10) and BACnet_Slave.xml (30) in the report.
const CheckRegistration reg(20, "MQTT_Set_Topic.xml", checkTopics);

} // namespace
} // namespace fabrello::cli
