// fabrello-cli messages: the message table after the defaults and a language.
#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/Text.h"
#include "cli/Cli.h"
#include "shell/MessageTable.h"

#include <ostream>

namespace fabrello::cli {
namespace {

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

int run(Context& ctx)
{
    std::string language, languageFile;
    bool byName = ctx.Take_Option("--language", language);
    bool byFile = ctx.Take_Option("--language-file", languageFile);
    ctx.Positionals(0, 0);
    if (byName && byFile)
        throw UsageError("give --language or --language-file, not both");
    shell::MessageTable table;
    if (byName)
        table.Load_Language(ctx.workspace.Language_Dirs(), language);
    else {
        table.Load_Default_Messages();
        if (byFile) {
            // The program treats an unreadable language file like a missing one; a
            // file named on the command line that cannot be read (missing, a
            // folder, a pipe, a device) is a mistake to report.
            std::string bytes, error;
            if (!Read_File(languageFile, bytes, &error))
                throw Error("Cannot use the language file " + languageFile + ": " + error);
            table.Apply_Language_Text(Decode_Text_File(bytes));
        }
    }
    for (int i = 0; i < table.size(); ++i)
        ctx.out << i << '\t' << escaped(table[i]) << '\n';
    return 0;
}

const CommandRegistration reg("messages", "messages [--language NAME | --language-file FILE]", run);

} // namespace
} // namespace fabrello::cli
