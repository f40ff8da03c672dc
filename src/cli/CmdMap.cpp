// fabrello-cli map: the converter's data array, byte by byte: which EnOcean
// variables write it, which publish rows read it, which subscribe rows write it.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/Error.h"
#include "commission/DataArrayMap.h"
#include "enocean/Catalog.h"

#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    bool json = ctx.Take_Flag("--json");
    auto pos = ctx.Positionals(1, 1);
    const AnalysedProject project = Analyse_Project(ctx.workspace, pos[0]);
    if (json)
        ctx.out << commission::Map_Json(project.Map) << "\n";
    else
        ctx.out << commission::Map_Text(project.Map);
    return 0;
}

const CommandRegistration reg("map", "map PROJECT_DIR [--json]", run);

} // namespace
} // namespace fabrello::cli
