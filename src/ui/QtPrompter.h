#pragma once
// The program's Prompter: modal message boxes of the right kind and buttons,
// titled and buttoned in the user's language from the message table.
#include "base/Prompter.h"

namespace fabrello::shell {
class MessageTable;
}

namespace fabrello::ui {

// Message-table entries of the boxes' own texts.
inline constexpr int Message_Box_Title_Error = 40;
inline constexpr int Message_Box_Title_Warning = 41;
inline constexpr int Message_Box_Title_Information = 42;
inline constexpr int Message_Box_Title_Confirm = 43;
inline constexpr int Message_Button_OK = 44;
inline constexpr int Message_Button_Yes = 45;
inline constexpr int Message_Button_No = 46;
inline constexpr int Message_Button_Cancel = 47;

class QtPrompter : public Prompter {
public:
    // 'messages' is read at every box, so a language change shows at once.
    explicit QtPrompter(const shell::MessageTable& messages) : m_messages(messages) {}

    Answer Show(BoxKind kind, BoxButtons buttons, const std::string& text) override;
    Answer Show_Default_No(BoxKind kind, BoxButtons buttons, const std::string& text) override;

private:
    Answer show(BoxKind kind, BoxButtons buttons, const std::string& text, bool defaultNo);

    const shell::MessageTable& m_messages;
};

} // namespace fabrello::ui
