// fabrello-cli build-image: compiles the banks exactly as the update step does
// and writes the configuration's bin/bank1.bin ... bin/bank3.bin.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/Error.h"
#include "base/Xml.h"
#include "enocean/Catalog.h"
#include "image/DeviceImage.h"

#include <memory>
#include <ostream>

namespace fabrello::cli {
namespace {

int run(Context& ctx)
{
    std::string catalogFile;
    bool explicitCatalog = ctx.Take_Option("--catalog", catalogFile);
    auto pos = ctx.Positionals(1, 1);
    const shell::Workspace ws = Project_Workspace(ctx.workspace, pos[0]);

    enocean::TCatalog_EnOcean catalog;
    if (explicitCatalog) {
        // A catalogue named on the command line must be there and readable; the
        // program's own catalogue is read as at start-up, where a missing file
        // simply leaves it empty.
        pugi::xml_document probe;
        Load_Xml_File_Or_Throw(catalogFile, probe);
        catalog.Read_Cat_EnOcean_XML(catalogFile);
    } else {
        catalog.Read_Cat_EnOcean_XML((ws.Catalog_Dir / "eep.xml").string());
    }

    auto image = std::make_unique<image::DeviceImage>();
    image->Build_Device_Image(ws, catalog);
    image->Write_Bank_Files(ws);
    for (int n = 1; n <= 3; ++n)
        ctx.out << image::Bank_File(ws.Project_Dir, n).string() << ": " << image->Used(n) << " bytes\n";
    return 0;
}

const CommandRegistration reg("build-image", "build-image PROJECT_DIR [--catalog FILE]", run);

} // namespace
} // namespace fabrello::cli
