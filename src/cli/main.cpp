// fabrello-cli: the configurator's logic without a window, for scripts and tests.
#include "cli/Cli.h"

#include "base/Error.h"
#include "shell/ProgramLayout.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace fabrello::cli {
namespace {

// One registered command: the usage line printed in help and errors, and the function that runs
// it.
struct Command {
    std::string usage;
    CommandFn fn;
};

// The map is a function-local static, so it is built on first use; the file-scope
// CommandRegistration objects of the command files can therefore register during static
// initialisation, before main runs.
std::map<std::string, Command>& registry()
{
    static std::map<std::string, Command> commands;
    return commands;
}

void printUsage(std::ostream& os)
{
    os << "usage: fabrello-cli [--program-dir DIR] COMMAND ...\n\ncommands:\n";
    // std::map iterates by key, so the commands are listed alphabetically by name, whatever order
    // they registered in.
    for (const auto& [name, c] : registry())
        os << "  " << c.usage << "\n";
}

} // namespace

CommandRegistration::CommandRegistration(const char* name, const char* usage, CommandFn fn)
{
    // A second registration under the same name replaces the first.
    registry()[name] = Command{usage, fn};
}

bool Context::Take_Flag(const std::string& name)
{
    // Only the first occurrence is removed; a repeated flag stays in args and Positionals then
    // reports it as an unknown option.
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end())
        return false;
    args.erase(it);
    return true;
}

bool Context::Take_Option(const std::string& name, std::string& value)
{
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end())
        return false;
    // A trailing option name with nothing after it is a usage mistake, not an empty value.
    if (it + 1 == args.end())
        throw UsageError(name + " needs a value");
    value = *(it + 1);
    // Name and value are both removed, so Positionals sees neither; call every Take_ before
    // Positionals.
    args.erase(it, it + 2);
    return true;
}

std::vector<std::string> Context::Positionals(size_t min, size_t max) const
{
    // Any remaining "--x" is refused; a bare "--" or a "-x" passes through as a positional.
    for (const auto& a : args)
        if (a.size() > 2 && a.rfind("--", 0) == 0)
            throw UsageError("unknown option " + a);
    if (args.size() < min || args.size() > max)
        throw UsageError("wrong number of arguments");
    return args;
}

} // namespace fabrello::cli

int main(int argc, char** argv)
{
    using namespace fabrello;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string programDir;
    // --program-dir is recognised only as the very first argument, before the command name.
    if (args.size() >= 2 && args[0] == "--program-dir") {
        programDir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    // With no command at all, usage goes to stderr and the exit code is 2; when help is asked for,
    // it goes to stdout and the exit code is 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        cli::printUsage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    auto it = cli::registry().find(args[0]);
    if (it == cli::registry().end()) {
        std::cerr << "fabrello-cli: unknown command " << args[0] << "\n";
        cli::printUsage(std::cerr);
        return 2;
    }
    cli::Context ctx{{}, std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr};
    try {
        // The workspace is resolved inside the try, so its failures are reported like the
        // command's own.
        ctx.workspace = shell::Program_Workspace(programDir);
        return it->second.fn(ctx);
    } catch (const cli::UsageError& e) {
        std::cerr << "fabrello-cli " << args[0] << ": " << e.what() << "\nusage: fabrello-cli "
                  << it->second.usage << "\n";
        return 2;
    } catch (const Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
