/*
 * Keeps a fixed table of Count texts. Load_Default_Messages resets every entry to a single blank
 * and overlays the built-in source. Language files are then parsed by the same line parser,
 * Apply_Language_Text, which writes only the entries its lines name. Load_Language always restarts
 * from the defaults, so any entry a file omits keeps its English text. A lookup outside the table
 * returns the shared blank.
 */
#include "shell/MessageTable.h"

#include "base/AtomicFile.h"
#include "base/IntFromText.h"
#include "base/Text.h"

namespace fabrello::shell {
namespace {

// This is the starting value of each entry and the result of an out-of-range lookup. operator[]
// returns a reference to it.
const std::string kBlank = " ";
constexpr std::string_view kPilcrow = "\xC2\xB6"; // U+00B6 in UTF-8

// Calls f(line) for each line ending in CR LF, LF or CR.
template <typename F>
void forEachLine(std::string_view text, F&& f)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            f(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            // Example: in "a\r\nb", f("a") runs at i=1, the LF is skipped and start becomes 3; the
            // tail check then yields "b". Text ending in a break gives no empty last line.
            start = i + 1;
        }
    }
    if (start < text.size())
        f(text.substr(start));
}

bool parseDecimal(std::string_view s, int& out)
{
    // Plain decimal with an optional sign; blanks were trimmed by the caller.
    if (s.empty())
        return false;
    size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == s.size())
        return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9')
            return false;
    // The character loop already limits input to plain decimal. A conversion that gives no value
    // still rejects the line.
    auto v = Try_Int_From_Text(s);
    if (!v)
        return false;
    out = *v;
    return true;
}

} // namespace

void MessageTable::Load_Default_Messages()
{
    // assign rather than resize, so entries left by an earlier language are reset too.
    m_texts.assign(Count, kBlank);
    Apply_Language_Text(Default_Messages_Source());
}

void MessageTable::Apply_Language_Text(std::string_view text)
{
    // A default-constructed table is empty. Growing it here lets text be applied without the
    // defaults, with unset entries as blanks.
    if (m_texts.size() != size_t(Count))
        m_texts.resize(Count, kBlank);
    forEachLine(text, [this](std::string_view raw) {
        std::string_view line = Trim(raw);
        if (line.substr(0, 3) != "STR")
            return;
        size_t eq = line.find('=');
        // With eq == 4 the index field is empty and parseDecimal rejects it.
        if (eq == std::string_view::npos || eq < 4)
            return;
        // The character just before the first "=" is a separator, never a digit of the
        // index ("STR 12= x" names entry 1). It may be any character, so drop a whole
        // UTF-8 sequence, not only its last byte.
        size_t sep = eq - 1;
        // Example: in "STR 12= x", eq=7 and sep=6, so the field is " 1", giving index 1. A
        // multi-byte separator steps back over its continuation bytes to its lead byte.
        while (sep > 3 && (static_cast<unsigned char>(line[sep]) & 0xC0) == 0x80)
            --sep;
        std::string_view indexField = Trim(line.substr(3, sep - 3));
        int index;
        if (!parseDecimal(indexField, index) || index < 0 || index >= Count)
            return;
        std::string_view value = Trim(line.substr(eq + 1));
        // An empty value never blanks an entry; it keeps its previous text.
        if (value.empty())
            return;
        // Everything from "/#/" on is dropped, and the rest is trimmed again.
        size_t comment = value.find("/#/");
        if (comment != std::string_view::npos) {
            value = Trim(value.substr(0, comment));
            if (value.empty())
                return;
        }
        // After a leading pilcrow, the text up to the next one (or to the end) is kept untrimmed.
        // Blanks inside it survive.
        if (value.substr(0, kPilcrow.size()) == kPilcrow) {
            value.remove_prefix(kPilcrow.size());
            size_t end = value.find(kPilcrow);
            if (end != std::string_view::npos)
                value = value.substr(0, end);
        }
        // A later line for the same index overwrites an earlier one.
        m_texts[size_t(index)] = std::string(value);
    });
}

bool MessageTable::Load_Language_File(const std::filesystem::path& file)
{
    std::string bytes;
    if (!Read_File(file, bytes))
        return false;
    // A read failure returned above, before any entry changed.
    Apply_Language_Text(Decode_Text_File(bytes));
    return true;
}

void MessageTable::Load_Language(const std::filesystem::path& languageDir, std::string& language)
{
    Load_Language(std::vector<std::filesystem::path>{languageDir}, language);
}

void MessageTable::Load_Language(const std::vector<std::filesystem::path>& languageDirs, std::string& language)
{
    // Defaults come first, so a missing file or omitted entries fall back to English.
    Load_Default_Messages();
    // A name is a file in a language folder, never a path leading out of it.
    const bool plainName = !language.empty() && language.find('/') == std::string::npos;
    if (plainName) {
        const auto file = Find_Language_File(languageDirs, language + ".lng");
        if (!file.empty()) {
            Load_Language_File(file);
            return;
        }
    }
    // The caller's setting is rewritten to name what is loaded. Without English.lng only the
    // defaults remain.
    language = "English";
    const auto english = Find_Language_File(languageDirs, "English.lng");
    if (!english.empty())
        Load_Language_File(english);
}

std::filesystem::path Find_Language_File(const std::vector<std::filesystem::path>& languageDirs,
                                         const std::string& fileName)
{
    for (const auto& dir : languageDirs) {
        std::error_code ec;
        const auto file = dir / fileName;
        // The error_code overload means an inaccessible folder is skipped instead of throwing.
        if (std::filesystem::is_regular_file(file, ec))
            return file;
    }
    return {};
}

const std::string& MessageTable::operator[](int index) const
{
    if (index < 0 || size_t(index) >= m_texts.size())
        return kBlank;
    return m_texts[size_t(index)];
}

const MessageTable& Default_Message_Table()
{
    // A function-local static is initialized once, and C++ makes that initialization thread-safe.
    static const MessageTable table = [] {
        MessageTable t;
        t.Load_Default_Messages();
        return t;
    }();
    return table;
}

void MessageTable::Set(int index, std::string text)
{
    if (index >= 0 && size_t(index) < m_texts.size())
        m_texts[size_t(index)] = std::move(text);
}

} // namespace fabrello::shell
