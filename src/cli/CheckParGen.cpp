// The communication parameters' part of "check": ParGen.xml loaded as the
// parameter dialog loads it, then the dialog's OK check.
#include "cli/Check.h"

#include "base/Prompter.h"
#include "parameters/ParameterSet.h"
#include "parameters/Validation.h"

namespace fabrello::cli {
namespace {

std::vector<std::string> checkParGen(const shell::Workspace& workspace,
                                     const shell::MessageTable& messages)
{
    parameters::ParameterSet values = parameters::Load_ParGen(workspace.ParGen_File);
    RecordingPrompter prompter;
    parameters::Controllo_Dati(values, messages, prompter);
    return prompter.texts();
}

const CheckRegistration reg(10, "ParGen.xml", checkParGen);

} // namespace
} // namespace fabrello::cli
