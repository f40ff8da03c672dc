// fabrello-cli version-check: asks the version service whether a newer
// version of the program exists.
#include "cli/Cli.h"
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
    ctx.out << (update::Check_Version(service) ? "newer" : "not newer") << '\n';
    return 0;
}

const CommandRegistration reg("version-check", "version-check [--service http://HOST:PORT]", run);

} // namespace
} // namespace fabrello::cli
