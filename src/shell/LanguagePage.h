#pragma once
// The language page of the options dialog without its controls: the list of
// language files, six per page, the page counter, which slots and buttons show,
// and the change of language. The dialog copies a LangPageView into its labels,
// pictures and buttons, and asks Change_Question through its prompter.
#include "shell/MessageTable.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace fabrello::shell {

struct LangSlotView {
    bool visible = false;              // picture and label of the slot
    std::string label;                 // the language's name
    std::filesystem::path picture;     // flag to load; empty: hide the picture, keep the label
};

struct LangPageView {
    std::string L_Sel_Lang;            // "Selected Language : " + the language in use
    std::string L_Page_Lang;           // "Page 1 / 2"
    bool Btn_Prev_Visible = false;
    bool Btn_Next_Visible = false;
    std::array<LangSlotView, 6> slots; // 1-3 left column, 4-6 right column, top to bottom
};

class LanguagePage {
public:
    static constexpr int kSlots = 6;

    std::vector<std::string> SL_Languages; // file names ("Deutsch.lng"), sorted ignoring case
    int Show_Page = 1;
    std::string Language_In_Use;

    // When the options dialog is shown: the language of the settings is the one in
    // use, and the list is read again.
    void Form_Show(const std::string& language, const std::filesystem::path& languageDir);
    void Form_Show(const std::string& language, const std::vector<std::filesystem::path>& languageDirs);

    // Lists the language files of 'languageDir': regular files named *.lng that are
    // not read-only, sorted without regard to case. Show_Page becomes 1.
    void Create_Lang_List(const std::filesystem::path& languageDir);
    // The same over several folders: a file name found in more than one is
    // listed once (the first folder's file is the one loaded).
    void Create_Lang_List(const std::vector<std::filesystem::path>& languageDirs);

    // Number of pages: (files + 5) div 6, so 0 when there are no files.
    int Pages() const;

    // What page 'p' shows, with the texts of 'messages'.
    LangPageView Update_Lang_Page(int p, const MessageTable& messages,
                                  const std::filesystem::path& languageDir) const;
    // The same over several folders: each flag from the first folder that has it.
    LangPageView Update_Lang_Page(int p, const MessageTable& messages,
                                  const std::vector<std::filesystem::path>& languageDirs) const;

    // Next (true) or Previous (false): moves Show_Page while a page lies that way.
    void Btn_NextClick(bool next);

    // The language of slot k (1..6) of the current page, or empty when the slot
    // shows no file.
    std::string Slot_Language(int k) const;

    // "Selected Language : " followed by the language in use (also shown alone
    // right after a change of language).
    std::string Sel_Lang_Text(const MessageTable& messages) const;

    // "Do you want to change the Language from English to Deutsch?"
    std::string Change_Question(const std::string& chosen, const MessageTable& messages) const;

    // After the user said Yes: 'chosen' becomes the language in use and the table
    // is loaded in it. The setting 'language' keeps its value: only OK of the
    // options dialog stores the choice. The caller then re-applies the texts of
    // the windows.
    void Apply_Choice(const std::string& chosen, MessageTable& messages, std::string& language,
                      const std::filesystem::path& languageDir);
    void Apply_Choice(const std::string& chosen, MessageTable& messages, std::string& language,
                      const std::vector<std::filesystem::path>& languageDirs);
};

} // namespace fabrello::shell
