/*
 * Flags topic templates with an unpaired "$" and supplies the template editor's keywords.
 * Topic_Keywords returns an empty list here, so the editor receives kValueKeyword with its
 * message.
 */
#include "mqtt/TopicTemplate.h"

#include "mqtt/TopicTables.h"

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

TopicKeywords Template_Editor_Keywords(const shell::MessageTable& messages)
{
    TopicKeywords k = Topic_Keywords();
    if (k.keywords.empty())
        k = {{kValueKeyword}, {messages.Text(1620)}};
    return k;
}

} // namespace fabrello::mqtt
