/*
 * Validates the MQTT topic editor's publish and subscribe grids row by row and turns the first
 * failure into a message from the message table. Find_Topic_Failure checks the used publish rows
 * against the input byte count, then the used subscribe rows against the output byte count.
 * Topic_Row_Failure applies the rules both tables share through checkCommon, plus the timer rule
 * for publish rows. Topic_Check_Failure reduces the result to its text, and Controllo_dati shows
 * that text and returns false.
 */
#include "mqtt/TopicCheck.h"

#include "base/IntFromText.h"
#include "base/Text.h"
#include "mqtt/TopicTemplate.h"

#include <utility>

namespace fabrello::mqtt {
namespace {

std::string typeOf(const TextGrid& g, int r, int c)
{
    // Trimmed and upper-cased, so " int " matches "INT".
    return Upper_Ascii(Trim(g.cell(r, c)));
}

// Numbers are read untrimmed: a trailing blank makes the cell unreadable (-1).
int32_t numberOf(const TextGrid& g, int r, int c)
{
    return Int_From_Text(g.cell(r, c), -1);
}

bool flagOf(const TextGrid& g, int r, int c)
{
    // Only "Y" or "y", after trimming, sets the flag; any other text leaves it off.
    return Equal_Ignore_Ascii_Case(Trim(g.cell(r, c)), "Y");
}

// Message indices of one table's rules.
struct Rules {
    // Message-table indices, in rule order: type missing, Int dimension, Float dimension, other
    // dimension, position, template.
    int typeMissing, intDim, floatDim, otherDim, position, templ;
};

// The message of the first failing rule common to both tables, or nullopt.
std::optional<std::string> checkCommon(const TextGrid& g, int r, int typeCol, int dimCol,
                                       int posCol, int templCol, int byteCount,
                                       const Rules& rules, const shell::MessageTable& m)
{
    const std::string type = typeOf(g, r, typeCol);
    // Rules run in order (type, dimension, position, template), and the first one that fails is
    // returned.
    if (type.empty())
        return m.Text(rules.typeMissing);
    const int32_t dim = numberOf(g, r, dimCol);
    // INT takes 1, 2, 4 or 8 bytes, FLOAT takes 4 or 8, and any other non-empty type takes at
    // least 1; an unreadable dimension reads -1 and fails every branch.
    if (type == "INT") {
        if (dim != 1 && dim != 2 && dim != 4 && dim != 8)
            return m.Text(rules.intDim);
    } else if (type == "FLOAT") {
        if (dim != 4 && dim != 8)
            return m.Text(rules.floatDim);
    } else if (dim < 1) {
        return m.Text(rules.otherDim);
    }
    const int32_t pos = numberOf(g, r, posCol);
    // The position must lie in 0..byteCount-1, and the upper bound is appended to the message:
    // byteCount 64 adds "63". With byteCount 0, every position fails.
    if (pos < 0 || pos > byteCount - 1)
        return m.Text(rules.position) + std::to_string(byteCount - 1);
    if (Error_In_Topic_Template(Trim(g.cell(r, templCol))))
        return m.Text(rules.templ);
    return std::nullopt;
}

} // namespace

std::optional<TopicFailure> Find_Topic_Failure(const TopicTables& tables,
                                               const shell::MessageTable& m, int byteIn,
                                               int byteOut)
{
    bool publish = true;
    // publish is captured by reference, so a failure records the table being scanned when fail is
    // called.
    auto fail = [&m, &publish](int row, const std::string& rule) {
        // The text is message 1451, then the 1-based row number, then the rule's own message.
        return TopicFailure{publish, row, m.Text(1451) + std::to_string(row) + rule};
    };

    // Publish rows are checked first, so a publish failure hides any subscribe failure.
    for (int r = 1, used = Used_Topic_Rows(tables.pub); r <= used; ++r)
        if (auto rule = Topic_Row_Failure(tables, true, r, m, byteIn))
            return fail(r, *rule);

    publish = false;
    for (int r = 1, used = Used_Topic_Rows(tables.sub); r <= used; ++r)
        if (auto rule = Topic_Row_Failure(tables, false, r, m, byteOut))
            return fail(r, *rule);
    return std::nullopt;
}

std::optional<std::string> Topic_Row_Failure(const TopicTables& tables, bool publish, int r,
                                             const shell::MessageTable& m, int byteCount)
{
    if (!publish) {
        // Subscribe rows use their own message indices and have no timer rule.
        const Rules subRules{1457, 1458, 1459, 1460, 1461, 1480};
        return checkCommon(tables.sub, r, sub::DataType, sub::Dimension, sub::Position, sub::Template,
                           byteCount, subRules, m);
    }
    const TextGrid& p = tables.pub;
    const Rules pubRules{1452, 1453, 1454, 1455, 1456, 1478};
    if (auto rule = checkCommon(p, r, pub::DataType, pub::Dimension, pub::Position, pub::Template,
                                byteCount, pubRules, m))
        return rule;
    // The time is checked only when OnTimer is set and must lie in 1..999999999; an unreadable
    // time reads -1 and fails.
    if (flagOf(p, r, pub::OnTimer)) {
        const int32_t time = numberOf(p, r, pub::Time);
        if (time < 1 || time > 999999999)
            return m.Text(1489);
    }
    return std::nullopt;
}

std::optional<std::string> Topic_Check_Failure(const TopicTables& tables,
                                               const shell::MessageTable& m, int byteIn,
                                               int byteOut)
{
    // Only the text is kept; the table and the row are dropped.
    if (auto failure = Find_Topic_Failure(tables, m, byteIn, byteOut))
        return std::move(failure->text);
    return std::nullopt;
}

bool Controllo_dati(const TopicTables& tables, const shell::MessageTable& messages,
                    Prompter& prompter, int byteIn, int byteOut)
{
    if (auto failure = Topic_Check_Failure(tables, messages, byteIn, byteOut)) {
        // Only the first failure is shown; a true result means no used row failed.
        prompter.Error(*failure);
        return false;
    }
    return true;
}

} // namespace fabrello::mqtt
