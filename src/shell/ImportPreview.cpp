/*
 * Collects the entries of an import while counting them by action. It then turns the refused
 * entries and the totals into message-table text. It also holds two helpers: one picks a CSV
 * export file after an overwrite question, and one maps a CSV reading fault to its message.
 */
#include "shell/ImportPreview.h"

#include "shell/Message.h"

namespace fabrello::shell {

// The three counters only match Entries when every entry arrives through Add, and Acceptable
// relies on Refused.
void ImportPreview::Add(ImportEntry entry)
{
    switch (entry.Action) {
    case ImportAction::Add:
        ++Added;
        break;
    case ImportAction::Replace:
        ++Replaced;
        break;
    case ImportAction::Refuse:
        ++Refused;
        break;
    }
    Entries.push_back(std::move(entry));
}

std::vector<std::string> ImportPreview::Refusal_Lines(const MessageTable& messages) const
{
    std::vector<std::string> lines;
    for (const auto& e : Entries) {
        if (e.Action != ImportAction::Refuse)
            continue;
        lines.push_back(e.Line ? Format_Message(Msg(csv_msg::Line, {std::to_string(e.Line), e.Detail}), messages)
                               : e.Detail);
    }
    return lines;
}

std::string ImportPreview::Summary(const MessageTable& messages) const
{
    return Format_Message(
        Msg(csv_msg::Summary, {std::to_string(Added), std::to_string(Replaced), std::to_string(Refused)}),
        messages);
}

std::optional<std::filesystem::path> Csv_Export_Target(const std::optional<std::string>& chosen,
                                                       const MessageTable& messages, Prompter& prompter)
{
    // A cancelled dialog and an empty name both give nullopt.
    if (!chosen || chosen->empty())
        return std::nullopt;
    const std::filesystem::path target(*chosen);
    std::error_code ec;
    // If the existence check itself fails, the error leaves exists false and no question is asked.
    if (std::filesystem::exists(target, ec) && !prompter.Ask_Discard(messages.Text(31)))
        return std::nullopt;
    return target;
}

std::string Csv_Fault_Text(CsvFault fault, const MessageTable& messages)
{
    switch (fault) {
    case CsvFault::None:
        return {};
    case CsvFault::Unterminated_Quote:
        return messages.Text(csv_msg::Unterminated_Quote);
    case CsvFault::Stray_Quote:
        return messages.Text(csv_msg::Stray_Quote);
    case CsvFault::Not_Utf8:
        return messages.Text(csv_msg::Not_Utf8);
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

} // namespace fabrello::shell
