// The BACnet access editor's OK checks for "fabrello-cli check".
#include "cli/Check.h"

#include "bacnet/AccessCheck.h"
#include "bacnet/AccessTables.h"
#include "base/Prompter.h"

namespace fabrello::cli {
namespace {

// Loads ParGen.xml together with BACnet_Slave.xml into one set of tables. The prompter records the
// texts the check would show, and those texts are the result, so a passing check reports nothing.
std::vector<std::string> checkAccess(const shell::Workspace& workspace,
                                     const shell::MessageTable& messages)
{
    bacnet::AccessTables tables;
    bacnet::Load_Access_Tables(workspace.ParGen_File, workspace.BACnet_Slave_File, tables);
    RecordingPrompter prompter;
    bacnet::Controllo_dati(tables, messages, prompter);
    return prompter.texts();
}

const CheckRegistration reg(30, "BACnet_Slave.xml", checkAccess);

} // namespace
} // namespace fabrello::cli
