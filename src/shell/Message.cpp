#include "shell/Message.h"

namespace fabrello::shell {

Message Msg(int index, std::vector<Message> args)
{
    Message m;
    m.Index = index;
    m.Args = std::move(args);
    return m;
}

std::string Fill_Message(std::string_view pattern, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t n = size_t(pattern[i + 1] - '1');
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string Format_Message(const Message& message, const MessageTable& table)
{
    if (message.Is_Literal())
        return message.Literal;
    std::vector<std::string> args;
    args.reserve(message.Args.size());
    for (const auto& a : message.Args)
        args.push_back(Format_Message(a, table));
    return Fill_Message(table[message.Index], args);
}

std::string Format_Default_Message(const Message& message)
{
    return Format_Message(message, Default_Message_Table());
}

} // namespace fabrello::shell
