#pragma once
// The command-line program's command registry. Each command lives in its own
// source file and registers itself with a static CommandRegistration.
#include "shell/Workspace.h"

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace fabrello::cli {

// A wrong command line: printed with the usage, exit status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& m) : std::runtime_error(m) {}
};

struct Context {
    shell::Workspace workspace;      // the folders, decided by shell/ProgramLayout.h (--program-dir or not)
    std::vector<std::string> args;   // arguments after the command name
    std::ostream& out;
    std::ostream& err;

    // Option helpers: take "--name VALUE" out of args; flags "--name" likewise.
    bool Take_Flag(const std::string& name);
    bool Take_Option(const std::string& name, std::string& value);
    // The remaining positional arguments; throws UsageError on a leftover "--option"
    // or when their count lies outside [min, max].
    std::vector<std::string> Positionals(size_t min, size_t max) const;
};

using CommandFn = int (*)(Context&);

struct CommandRegistration {
    CommandRegistration(const char* name, const char* usage, CommandFn fn);
};

} // namespace fabrello::cli
