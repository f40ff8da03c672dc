#pragma once
// The table of the 2100 indexed texts every dialog and message box shows. It
// starts with the built-in English texts and is overlaid from a language file.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::shell {

class MessageTable {
public:
    static constexpr int Count = 2100;

    // Empty until Load_Default_Messages runs (as at program start).
    MessageTable() = default;

    // Empties the table and fills it with the 2100 English defaults.
    void Load_Default_Messages();
    // Overlays entries from one language file. Returns false, changing nothing,
    // when the file cannot be read.
    bool Load_Language_File(const std::filesystem::path& file);
    // Overlays entries from the decoded (UTF-8) text of a language file.
    void Apply_Language_Text(std::string_view text);
    // Defaults, then <languageDir>/<language>.lng. When that file is missing,
    // 'language' becomes "English" and English.lng is applied if present.
    void Load_Language(const std::filesystem::path& languageDir, std::string& language);
    // The same over several language folders: the file is taken from the first
    // folder that has it (the user's own before the shipped ones).
    void Load_Language(const std::vector<std::filesystem::path>& languageDirs, std::string& language);

    // The text at 'index'; an index outside the table gives a single blank.
    const std::string& operator[](int index) const;
    const std::string& Text(int index) const { return (*this)[index]; }
    int size() const { return int(m_texts.size()); }
    void Set(int index, std::string text);

private:
    std::vector<std::string> m_texts;
};

// The built-in defaults, in language-file form (compiled into the program).
std::string_view Default_Messages_Source();

// A table of the built-in English texts, loaded on first use and never
// changed, for texts that stay English whatever language the windows show
// (what the command line prints). Safe to use from any thread.
const MessageTable& Default_Message_Table();

// The first of 'languageDirs' that holds the regular file 'fileName', joined
// with it; empty when none does.
std::filesystem::path Find_Language_File(const std::vector<std::filesystem::path>& languageDirs,
                                         const std::string& fileName);

} // namespace fabrello::shell
