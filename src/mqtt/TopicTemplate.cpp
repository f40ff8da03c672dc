#include "mqtt/TopicTemplate.h"

namespace fabrello::mqtt {

bool Error_In_Topic_Template(std::string_view text)
{
    size_t count = 0;
    for (char ch : text)
        if (ch == '$')
            ++count;
    return count % 2 != 0;
}

TopicKeywords Topic_Keywords()
{
    return {};
}

} // namespace fabrello::mqtt
