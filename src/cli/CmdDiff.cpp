// fabrello-cli diff: what differs by meaning between two configurations or
// bank folders; with one configuration, between what it would compile now and
// the bank files of its last update. Exit 0 when nothing differs, 1 otherwise.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/Error.h"
#include "commission/ConfigDiff.h"
#include "enocean/Catalog.h"

#include <ostream>

namespace fabrello::cli {
namespace {

void printProblems(Context& ctx, const commission::DiffSide& side)
{
    for (const auto& p : side.Report.Problems)
        ctx.err << side.Dir.string() << ": " << p << "\n";
}

int run(Context& ctx)
{
    bool json = ctx.Take_Flag("--json");
    auto pos = ctx.Positionals(1, 2);
    const auto program = Program_Catalog(ctx.workspace);
    const enocean::TCatalog_EnOcean& catalog = *program;

    commission::DiffSide a, b;
    const bool againstDevice = pos.size() == 1;
    if (againstDevice) {
        const std::filesystem::path dir = Project_Workspace(ctx.workspace, pos[0]).Project_Dir;
        if (!commission::Is_Bank_Folder(dir / "bin"))
            throw Error("The configuration " + dir.string()
                        + " has no bank files in bin: it has not been sent to the device yet");
        a = commission::Bank_Side(dir / "bin");
        b = commission::Compile_Side(dir, ctx.workspace, catalog);
    } else {
        // Either side is a configuration or a bank folder; both are named as
        // a configuration folder is.
        a = commission::Load_Side(Project_Workspace(ctx.workspace, pos[0]).Project_Dir, ctx.workspace, catalog);
        b = commission::Load_Side(Project_Workspace(ctx.workspace, pos[1]).Project_Dir, ctx.workspace, catalog);
    }
    printProblems(ctx, a);
    printProblems(ctx, b);

    auto changes = commission::Diff_Sides(a, b);
    if (json)
        ctx.out << commission::Changes_Json(changes) << "\n";
    else if (changes.empty())
        ctx.out << (againstDevice ? "the device is up to date" : "no differences") << "\n";
    else
        ctx.out << commission::Changes_Text(changes);
    return changes.empty() ? 0 : 1;
}

const CommandRegistration reg("diff", "diff A B [--json] | diff PROJECT_DIR [--json]", run);

} // namespace
} // namespace fabrello::cli
