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
    const std::filesystem::path dir = Project_Workspace(ctx.workspace, pos[0]).Project_Dir;
    enocean::TCatalog_EnOcean catalog;
    catalog.Read_Cat_EnOcean_XML((ctx.workspace.Catalog_Dir / "eep.xml").string());
    commission::ProjectFiles files = commission::Load_Project_Files(dir);
    commission::DataArrayMap map = commission::Build_Data_Array_Map(files, catalog);
    if (json)
        ctx.out << commission::Map_Json(map) << "\n";
    else
        ctx.out << commission::Map_Text(map);
    return 0;
}

const CommandRegistration reg("map", "map PROJECT_DIR [--json]", run);

} // namespace
} // namespace fabrello::cli
