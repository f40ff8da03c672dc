// fabrello-cli lint: commissioning findings for a configuration; exit 1 when
// one of them is an error.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/Error.h"
#include "commission/DataArrayMap.h"
#include "commission/Lint.h"
#include "enocean/Catalog.h"

#include <ctime>
#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    bool json = ctx.Take_Flag("--json");
    auto pos = ctx.Positionals(1, 1);
    const AnalysedProject project = Analyse_Project(ctx.workspace, pos[0]);
    auto findings = commission::Lint_Project(project.Files, project.Map, std::time(nullptr));
    if (json)
        ctx.out << commission::Findings_Json(findings) << "\n";
    else
        ctx.out << commission::Findings_Text(findings);
    return commission::Count_Findings(findings).Errors > 0 ? 1 : 0;
}

const CommandRegistration reg("lint", "lint PROJECT_DIR [--json]", run);

} // namespace
} // namespace fabrello::cli
