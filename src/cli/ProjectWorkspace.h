#pragma once
// The configuration folder named on a command line (PROJECT_DIR), as the
// active configuration of a workspace. Every command that takes a
// configuration folder goes through here, so all of them accept the same
// spellings and refuse the same mistakes with the same words.
#include "cli/Cli.h"
#include "commission/DataArrayMap.h"
#include "enocean/EnOceanModel.h"
#include "shell/ImportPreview.h"
#include "enocean/Catalog.h"
#include "shell/Workspace.h"

#include <functional>
#include <memory>
#include <string>

namespace fabrello::cli {

// 'base' with 'dirArg' as its active configuration: Project_Dir is the folder
// as an absolute path without "." or ".." parts and without a trailing
// separator (so "Demo", "./Demo/" and "/x/Demo" name the same folder), the
// configuration's name is the folder's name, and the four project file paths
// are set. Throws fabrello::Error when the argument is empty, when nothing is
// there ("The folder X does not exist") or when something else than a folder
// is there ("X is not a folder").
shell::Workspace Project_Workspace(const shell::Workspace& base, const std::string& dirArg);

// The program's EEP catalogue, CAT_EnOcean/eep.xml of 'base'; a missing or
// faulty file gives an empty catalogue, as in the window.
std::unique_ptr<enocean::TCatalog_EnOcean> Program_Catalog(const shell::Workspace& base);

// The configuration's EnOcean devices, read as the access editor reads them.
// Throws fabrello::Error ("EnOcean.xml: " and where the reading stopped) when
// the file cannot be read whole: a list made from part of it would lose the rest.
enocean::TDevList Project_Devices(const shell::Workspace& project);

// The end of an import: with a refused row, prints "Line N: reason" for each
// to err and returns 1 without calling 'write'; otherwise calls 'write' and
// prints "N added, M replaced" to out, returning 0.
int Finish_Import(Context& ctx, const shell::ImportPreview& preview, const std::function<void()>& write);

// The configuration named by 'dirArg' read for the commissioning commands,
// with its data-array map built against the program's catalogue.
struct AnalysedProject {
    commission::ProjectFiles Files;
    commission::DataArrayMap Map;
};
AnalysedProject Analyse_Project(const shell::Workspace& base, const std::string& dirArg);

} // namespace fabrello::cli
