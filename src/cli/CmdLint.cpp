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
    const std::filesystem::path dir = Project_Workspace(ctx.workspace, pos[0]).Project_Dir;
    enocean::TCatalog_EnOcean catalog;
    catalog.Read_Cat_EnOcean_XML((ctx.workspace.Catalog_Dir / "eep.xml").string());
    commission::ProjectFiles files = commission::Load_Project_Files(dir);
    commission::DataArrayMap map = commission::Build_Data_Array_Map(files, catalog);
    auto findings = commission::Lint_Project(files, map, std::time(nullptr));
    if (json)
        ctx.out << commission::Findings_Json(findings) << "\n";
    else
        ctx.out << commission::Findings_Text(findings);
    return commission::Count_Findings(findings).Errors > 0 ? 1 : 0;
}

const CommandRegistration reg("lint", "lint PROJECT_DIR [--json]", run);

} // namespace
} // namespace fabrello::cli
