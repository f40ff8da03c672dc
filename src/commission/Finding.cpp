/*
 * Makes findings that carry both their English text and the messages for translating it, and picks
 * the text for a given language. Make_Finding stores both forms. Finding_Where and Finding_Text
 * format the message with the table, but fall back to the stored English string when the message
 * is an empty literal.
 */
#include "commission/Finding.h"

namespace fabrello::commission {

namespace {

// A message never set gives the English text: the finding has no other.
std::string inLanguage(const shell::Message& m, const std::string& english, const shell::MessageTable& table)
{
    // An empty literal is what a Finding gets when its message was never set.
    if (m.Is_Literal() && m.Literal.empty())
        return english;
    return shell::Format_Message(m, table);
}

} // namespace

Finding Make_Finding(std::string code, Level level, std::string file, shell::Message where, shell::Message text)
{
    Finding f;
    f.Code = std::move(code);
    f.Severity = level;
    f.File = std::move(file);
    // The English strings are formatted before where and text are moved into the finding.
    f.Where = shell::Format_Default_Message(where);
    f.Text = shell::Format_Default_Message(text);
    f.Where_Message = std::move(where);
    f.Text_Message = std::move(text);
    return f;
}

std::string Finding_Where(const Finding& f, const shell::MessageTable& table)
{
    return inLanguage(f.Where_Message, f.Where, table);
}

std::string Finding_Text(const Finding& f, const shell::MessageTable& table)
{
    return inLanguage(f.Text_Message, f.Text, table);
}

} // namespace fabrello::commission
