#pragma once
// The program's Prompter: modal message boxes of the right kind and buttons.
#include "base/Prompter.h"

class QWidget;

namespace fabrello::ui {

class QtPrompter : public Prompter {
public:
    Answer Show(BoxKind kind, BoxButtons buttons, const std::string& text) override;
};

} // namespace fabrello::ui
