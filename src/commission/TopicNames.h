#pragma once
// MQTT 3.1.1 rules for topic names (what a client publishes to, the will topic
// included) and topic filters (what it subscribes to).
#include <string>
#include <string_view>
#include <vector>

#include "commission/Finding.h"

namespace fabrello::commission {

struct TopicProblem {
    std::string Code;
    Level Severity = Level::Error;
    shell::Message Text_Message; // the sentence, as a message-table text
};

// Problems of a topic name: empty or longer than 65535 bytes, a NUL character,
// a '+' or '#' (wildcards belong to filters only), a leading '$'.
std::vector<TopicProblem> Check_Topic_Name(std::string_view topic);

// Problems of a topic filter: as for names, except that '+' must fill a whole
// level and '#' must fill the last level.
std::vector<TopicProblem> Check_Topic_Filter(std::string_view filter);

} // namespace fabrello::commission
