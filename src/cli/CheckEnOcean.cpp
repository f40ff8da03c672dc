// EnOcean.xml for "check": loaded as the access editor loads it. The editor
// has no check on OK; what can go wrong is a file it reads only in part, which
// its next OK would cut down to the devices read.
#include "cli/Check.h"

#include "enocean/EnOceanFile.h"

namespace fabrello::cli {
namespace {

std::vector<std::string> checkEnOcean(const shell::Workspace& workspace, const shell::MessageTable&)
{
    enocean::TDevList devices;
    enocean::EnOceanLoadReport report = enocean::Load_Configuration(devices, workspace.EnOcean_File);
    if (report.Complete)
        return {};
    return {report.Text()};
}

const CheckRegistration reg(40, "EnOcean.xml", checkEnOcean);

} // namespace
} // namespace fabrello::cli
