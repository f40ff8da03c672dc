#pragma once
// Runs a handler that can fail. An error it does not handle itself reaches the
// user as the program's general error box (its own text, OK), and the program
// goes on; what the handler did before the error stays done.
#include "base/Error.h"
#include "base/Prompter.h"

#include <exception>
#include <new>

namespace fabrello::ui {

template <typename F>
bool guarded(Prompter& prompter, F&& handler)
{
    try {
        handler();
        return true;
    } catch (const fabrello::Error& e) {
        prompter.Error(e.what());
    } catch (const std::bad_alloc&) {
        prompter.Error("Not enough memory to complete the operation");
    }
    return false;
}

} // namespace fabrello::ui
