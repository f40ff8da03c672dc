// fabrello-cli version-check: asks the version service whether a newer
// version of the program exists.
#include "cli/Cli.h"
#include "base/Error.h"
#include "update/VersionCheck.h"

#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    std::string service;
    if (!ctx.Take_Option("--service", service))
        service = update::Version_Service_Address();
    ctx.Positionals(0, 0);
    // Without its HTTP library the check cannot ask at all: "not newer" would
    // hide that behind an answer.
    if (const std::string problem = update::Http_Library_Problem(); !problem.empty())
        throw Error("The version check cannot run. " + problem);
    ctx.out << (update::Check_Version(service) ? "newer" : "not newer") << '\n';
    return 0;
}

const CommandRegistration reg("version-check", "version-check [--service http://HOST:PORT]", run);

} // namespace
} // namespace fabrello::cli
