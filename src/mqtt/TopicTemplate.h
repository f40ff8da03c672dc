#pragma once
// Topic templates: message texts in which keywords written "$" name "$" stand for
// the row's value. There is no escape for a lone "$", so the signs must pair up.
#include "shell/MessageTable.h"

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

// The list the template editor shows: Topic_Keywords(), or while that is empty
// "$VALUE$" with message 1620 as its description, so that the one keyword the
// device knows is in sight where a template is written.
TopicKeywords Template_Editor_Keywords(const shell::MessageTable& messages);

} // namespace fabrello::mqtt
