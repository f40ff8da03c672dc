/*
 * Builds the paged list for the language choice page. Create_Lang_List gathers the writable ".lng"
 * files of one or more folders, keeps each file name once, sorts them and returns to page 1.
 * Update_Lang_Page fills up to kSlots slot views for a page, each with its label and flag picture.
 * Btn_NextClick moves between pages, and Slot_Language maps a clicked slot of the shown page back
 * to a language. Apply_Choice loads the chosen language into the message table.
 */
#include "shell/LanguagePage.h"

#include <algorithm>
#include <cctype>

namespace fabrello::shell {
namespace {

const std::string kExtension = ".lng";

// Compares lowercased bytes, and the shorter name wins when one is a prefix of the other. On a
// full tie the plain byte order decides, so "English.lng" sorts before "english.lng" because 'E'
// is below 'e'.
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i]));
        int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b; // names that differ only in case keep a fixed order
}

std::string withoutExtension(const std::string& file)
{
    // Callers pass names already known to end in ".lng", so this strips four characters:
    // "German.lng" gives "German".
    return file.size() >= kExtension.size() ? file.substr(0, file.size() - kExtension.size()) : file;
}

// Adds the language files of one folder that 'names' does not hold yet.
void addLanguages(const std::filesystem::path& languageDir, std::vector<std::string>& names)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(languageDir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must end in ".lng" exactly: the language is later loaded by that name.
        if (name.size() <= kExtension.size()
            || name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
            continue;
        std::error_code stEc;
        fs::file_status st = it->status(stEc);
        if (stEc || !fs::is_regular_file(st))
            continue;
        // A file without write permission for its owner is read-only and not offered.
        if ((st.permissions() & fs::perms::owner_write) == fs::perms::none)
            continue;
        // Names are compared exactly. A file found in an earlier folder keeps its single entry,
        // and a name differing only in case is kept as a separate entry.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}

} // namespace

void LanguagePage::Form_Show(const std::string& language, const std::filesystem::path& languageDir)
{
    Form_Show(language, std::vector<std::filesystem::path>{languageDir});
}

void LanguagePage::Form_Show(const std::string& language, const std::vector<std::filesystem::path>& languageDirs)
{
    Language_In_Use = language;
    Create_Lang_List(languageDirs);
}

void LanguagePage::Create_Lang_List(const std::filesystem::path& languageDir)
{
    Create_Lang_List(std::vector<std::filesystem::path>{languageDir});
}

void LanguagePage::Create_Lang_List(const std::vector<std::filesystem::path>& languageDirs)
{
    SL_Languages.clear();
    for (const auto& dir : languageDirs)
        addLanguages(dir, SL_Languages);
    std::sort(SL_Languages.begin(), SL_Languages.end(), lessIgnoringCase);
    // Every rebuild starts again on page 1.
    Show_Page = 1;
}


int LanguagePage::Pages() const
{
    // Rounds up: no languages give 0 pages, and kSlots + 1 languages give 2.
    return (int(SL_Languages.size()) + kSlots - 1) / kSlots;
}

LangPageView LanguagePage::Update_Lang_Page(int p, const MessageTable& messages,
                                            const std::filesystem::path& languageDir) const
{
    return Update_Lang_Page(p, messages, std::vector<std::filesystem::path>{languageDir});
}

LangPageView LanguagePage::Update_Lang_Page(int p, const MessageTable& messages,
                                            const std::vector<std::filesystem::path>& languageDirs) const
{
    LangPageView v;
    const int pages = Pages();
    v.L_Sel_Lang = Sel_Lang_Text(messages);
    v.L_Page_Lang = messages[305] + std::to_string(p) + messages[306] + std::to_string(pages);
    // Prev is hidden only on page 1, and Next only when p equals the page count.
    v.Btn_Prev_Visible = p != 1;
    v.Btn_Next_Visible = p != pages;
    const int first = kSlots * (p - 1);
    // A page number below 1 (never produced by paging) shows no slot.
    const int n = first < 0 ? 0 : std::clamp(int(SL_Languages.size()) - first, 0, kSlots);
    for (int k = 0; k < n; ++k) {
        LangSlotView& slot = v.slots[size_t(k)];
        slot.visible = true;
        slot.label = withoutExtension(SL_Languages[size_t(first + k)]);
        // The flag is the label plus ".bmp", searched across the folders. DefaultFlag.bmp is used
        // when none is found, and the picture stays empty if that is missing as well.
        slot.picture = Find_Language_File(languageDirs, slot.label + ".bmp");
        if (slot.picture.empty())
            slot.picture = Find_Language_File(languageDirs, "DefaultFlag.bmp");
    }
    return v;
}

void LanguagePage::Btn_NextClick(bool next)
{
    if (next) {
        // Next moves only while a further page exists, and Prev never goes below page 1.
        if (Pages() >= Show_Page + 1)
            ++Show_Page;
    } else if (Show_Page - 1 > 0) {
        --Show_Page;
    }
}

std::string LanguagePage::Slot_Language(int k) const
{
    if (k < 1 || k > kSlots)
        return {};
    // k counts from 1 within the shown page. For example, slot 1 of page 2 is entry kSlots of the
    // sorted list.
    const long pos = long(kSlots) * (Show_Page - 1) + k - 1;
    if (pos < 0 || pos >= long(SL_Languages.size()))
        return {};
    return withoutExtension(SL_Languages[size_t(pos)]);
}

std::string LanguagePage::Sel_Lang_Text(const MessageTable& messages) const
{
    return messages[304] + Language_In_Use;
}

std::string LanguagePage::Change_Question(const std::string& chosen, const MessageTable& messages) const
{
    return messages[316] + Language_In_Use + messages[317] + chosen + messages[318];
}

void LanguagePage::Apply_Choice(const std::string& chosen, MessageTable& messages, std::string& language,
                                const std::filesystem::path& languageDir)
{
    Apply_Choice(chosen, messages, language, std::vector<std::filesystem::path>{languageDir});
}

void LanguagePage::Apply_Choice(const std::string& chosen, MessageTable& messages, std::string& language,
                                const std::vector<std::filesystem::path>& languageDirs)
{
    Language_In_Use = chosen;
    // The caller's language is set to the choice only for Load_Language and then restored. The
    // messages switch to the chosen language and Language_In_Use records it, while the caller's
    // setting stays as it was.
    const std::string remembered = language;
    language = chosen;
    messages.Load_Language(languageDirs, language);
    language = remembered;
}

} // namespace fabrello::shell
