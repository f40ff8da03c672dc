#include "shell/Message.h"

namespace fabrello::shell {

Message Msg(int index, std::vector<Message> args)
{
    Message m;
    m.Index = index;
    m.Args = std::move(args);
    return m;
}

namespace {

// Appends 'pattern' to 'out' with each %1 to %9 that has an argument replaced
// by appendArg(out, n) for its 0-based number n, in one pass.
template <typename AppendArg>
void fill(std::string& out, std::string_view pattern, size_t argCount, AppendArg&& appendArg)
{
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t n = size_t(pattern[i + 1] - '1');
            if (n < argCount) {
                appendArg(out, n);
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
}

// Formats into one growing text, without a text per argument.
void appendFormatted(std::string& out, const Message& message, const MessageTable& table)
{
    if (message.Is_Literal()) {
        out += message.Literal;
        return;
    }
    fill(out, table[message.Index], message.Args.size(),
         [&](std::string& o, size_t n) { appendFormatted(o, message.Args[n], table); });
}

} // namespace

std::string Fill_Message(std::string_view pattern, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(pattern.size());
    fill(out, pattern, args.size(), [&](std::string& o, size_t n) { o += args[n]; });
    return out;
}

std::string Format_Message(const Message& message, const MessageTable& table)
{
    if (message.Is_Literal())
        return message.Literal;
    std::string out;
    out.reserve(2 * table[message.Index].size());
    appendFormatted(out, message, table);
    return out;
}

std::string Format_Default_Message(const Message& message)
{
    return Format_Message(message, Default_Message_Table());
}

} // namespace fabrello::shell
