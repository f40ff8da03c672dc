/*
 * Checks MQTT topic names and topic filters and returns every problem found, each with a code, a
 * level and a message. Both checks share the length, NUL and leading '$' tests. The filter check
 * adds the rules for where wildcards may stand.
 */
#include "commission/TopicNames.h"

#include "commission/FindingMessages.h"

namespace fabrello::commission {

namespace {

constexpr size_t kMaxTopicBytes = 65535; // the length field of an MQTT string is 16 bits

// The tests are independent, so one topic can give several problems. An empty topic gets only the
// empty T005, since every other test needs characters.
void common(std::string_view t, std::vector<TopicProblem>& out)
{
    if (t.empty())
        out.push_back({"T005", Level::Error, shell::Msg(msg::kT005Empty)});
    if (t.size() > kMaxTopicBytes)
        out.push_back({"T005", Level::Error, shell::Msg(msg::kT005TooLong, {std::to_string(t.size())})});
    if (t.find('\0') != std::string_view::npos)
        out.push_back({"T004", Level::Error, shell::Msg(msg::kT004)});
    if (!t.empty() && t.front() == '$')
        out.push_back({"T003", Level::Warning, shell::Msg(msg::kT003)});
}

} // namespace

std::vector<TopicProblem> Check_Topic_Name(std::string_view topic)
{
    std::vector<TopicProblem> out;
    common(topic, out);
    if (topic.find_first_of("+#") != std::string_view::npos)
        out.push_back({"T001", Level::Error, shell::Msg(msg::kT001)});
    return out;
}

std::vector<TopicProblem> Check_Topic_Filter(std::string_view filter)
{
    std::vector<TopicProblem> out;
    common(filter, out);
    bool hashMisplaced = false, plusMisplaced = false;
    size_t start = 0;
    // Splits at each '/', empty levels included; the '<=' also visits the empty level after a
    // trailing slash. For "a/#" the '#' fills the last level and passes, while "#/a" and "a+/b"
    // set the flags. Each flag is reported once, however many levels break the rule.
    while (start <= filter.size()) {
        size_t end = filter.find('/', start);
        const bool last = end == std::string_view::npos;
        std::string_view level = filter.substr(start, last ? std::string_view::npos : end - start);
        if (level.find('#') != std::string_view::npos && (level != "#" || !last))
            hashMisplaced = true;
        if (level.find('+') != std::string_view::npos && level != "+")
            plusMisplaced = true;
        if (last)
            break;
        start = end + 1;
    }
    if (hashMisplaced)
        out.push_back({"T002", Level::Error, shell::Msg(msg::kT002Hash)});
    if (plusMisplaced)
        out.push_back({"T002", Level::Error, shell::Msg(msg::kT002Plus)});
    return out;
}

} // namespace fabrello::commission
