#pragma once
// The program's error type: what() is the text the user sees in the general error box.
#include <stdexcept>
#include <string>

namespace fabrello {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace fabrello
