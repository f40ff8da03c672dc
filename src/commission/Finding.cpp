#include "commission/Finding.h"

namespace fabrello::commission {

namespace {

// A message never set gives the English text: the finding has no other.
std::string inLanguage(const shell::Message& m, const std::string& english, const shell::MessageTable& table)
{
    if (m.Is_Literal() && m.Literal.empty())
        return english;
    return shell::Format_Message(m, table);
}

} // namespace

std::string Finding_Where(const Finding& f, const shell::MessageTable& table)
{
    return inLanguage(f.Where_Message, f.Where, table);
}

std::string Finding_Text(const Finding& f, const shell::MessageTable& table)
{
    return inLanguage(f.Text_Message, f.Text, table);
}

} // namespace fabrello::commission
