// fabrello-cli check: every editor's file loaded and checked as its editor does.
#include "cli/Check.h"
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/Error.h"

#include <map>
#include <ostream>

namespace fabrello::cli {
namespace {

struct Entry {
    std::string file;
    CheckFn fn;
};

// A function-local static is built on first use, so CheckRegistration objects in other source
// files can insert into it during static initialisation, whatever order those files are
// initialised in.
std::multimap<int, Entry>& checks()
{
    static std::multimap<int, Entry> all;
    return all;
}

int run(Context& ctx)
{
    auto pos = ctx.Positionals(1, 1);
    const shell::Workspace ws = Project_Workspace(ctx.workspace, pos[0]);
    shell::MessageTable messages;
    messages.Load_Default_Messages();

    bool failed = false;
    // The multimap yields ascending order, and entries with equal order keep the order they were
    // inserted in.
    for (const auto& [order, entry] : checks()) {
        std::vector<std::string> problems;
        try {
            problems = entry.fn(ws, messages);
        } catch (const Error& e) {
            // Only Error becomes a report line; any other exception leaves run.
            problems.push_back(e.what());
        }
        for (const auto& p : problems)
            ctx.out << entry.file << ": " << p << "\n";
        failed = failed || !problems.empty();
    }
    return failed ? 1 : 0;
}

const CommandRegistration reg("check", "check PROJECT_DIR", run);

} // namespace

CheckRegistration::CheckRegistration(int order, const char* file, CheckFn fn)
{
    checks().insert({order, Entry{file, fn}});
}

} // namespace fabrello::cli
