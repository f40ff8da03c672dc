#pragma once
// A text of the message table with its arguments: the index of a pattern such
// as "device %1 (ID %2)" and the values for %1, %2, ... Each argument is itself
// a message (a pattern with its own arguments) or a literal text (a number, an
// ID, a name, a reader's own error text) that is shown as it is. Whoever holds
// one can show it in any language: formatting it against a loaded table gives
// the text in that table's language.
#include "shell/MessageTable.h"

#include <string>
#include <vector>

namespace fabrello::shell {

struct Message {
    int Index = 0;               // message-table index; 0 for a literal
    std::string Literal;         // the text itself when Index is 0
    std::vector<Message> Args;   // %1, %2, ... (at most nine)

    Message() = default;
    // A literal, shown as it is in every language.
    Message(std::string literal) : Literal(std::move(literal)) {}
    Message(const char* literal) : Literal(literal) {}

    bool Is_Literal() const { return Index == 0; }
    bool operator==(const Message&) const = default;
};

// The pattern at 'index' of the table with these arguments.
Message Msg(int index, std::vector<Message> args = {});

// Replaces %1 to %9 in 'pattern' by the arguments in one pass, so that an
// argument holding "%2" stays as it is. A number without an argument and any
// other '%' stay in the text.
std::string Fill_Message(std::string_view pattern, const std::vector<std::string>& args);

// The message in the table's language: its pattern filled with its arguments,
// each formatted the same way first. A literal gives its text.
std::string Format_Message(const Message& message, const MessageTable& table);

// The message in the built-in English texts (Default_Message_Table).
std::string Format_Default_Message(const Message& message);

} // namespace fabrello::shell
