#pragma once
// Topic templates: message texts in which keywords written "$" name "$" stand for
// the row's value. There is no escape for a lone "$", so the signs must pair up.
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::mqtt {

// True (an error) when the text holds an odd number of "$" signs.
bool Error_In_Topic_Template(std::string_view text);

// The keywords the template editor lists, with their descriptions (parallel
// lists). This build lists none; "$VALUE$" is offered by the Template cells.
struct TopicKeywords {
    std::vector<std::string> keywords;
    std::vector<std::string> descriptions;
};
TopicKeywords Topic_Keywords();

} // namespace fabrello::mqtt
