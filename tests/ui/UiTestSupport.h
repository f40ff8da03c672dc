#pragma once
// A program folder of its own, a scripted prompter and file dialogs, and the
// main window with its dialogs, for the dialog tests.
#include "TestSupport.h"

#include "base/Prompter.h"
#include "shell/Startup.h"
#include "ui/FileDialogs.h"
#include "ui/TFFabrelloFirmWare.h"
#include "ui/UiContext.h"

#include <QDialog>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fabrello::test {

class UiFixture {
public:
    // A program folder with the shipped language files (unless told otherwise).
    explicit UiFixture(bool withLanguages = true);
    ~UiFixture();

    // Copies the shipped demo configuration and the EEP catalogue into the
    // program folder (before Start), so that editors have something to show.
    void Add_Demo();

    // Runs start-up and creates the dialogs, as the program does.
    ui::TFFabrelloFirmWare& Start();
    ui::TFFabrelloFirmWare& main() { return *m_main; }

    const std::filesystem::path& dir() const { return m_dir.path(); }
    std::filesystem::path projects() const { return dir() / "PROJECTS"; }
    std::string Msg(int index) const { return shell.messages[index]; }

    // A child of the main window or of one of its dialogs by objectName.
    template <typename T = QWidget>
    T* Find(QObject* parent, const char* name) const
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }

    shell::Shell shell;
    RecordingPrompter prompter;
    ui::ScriptedFileDialogs files;
    std::vector<std::string> opened; // addresses the program asked the browser to open
    bool newerVersion = false;
    int versionChecks = 0;
    ui::UiContext ctx;

private:
    TempDir m_dir;
    std::unique_ptr<ui::TFFabrelloFirmWare> m_main;
};

// Every text of 'window' that shows less than whole, one line per control
// ("TFParGen/L_NTP_Poll \"Abfrageintervall (Sekunden)\" needs 182x17, has 150x17").
// Looked at: the visible labels (links included), buttons, check boxes, group
// box titles and tab captions, each against the room its control has inside
// its parents (inside a scroll area: the scrolled content, not the view).
std::vector<std::string> Cut_Texts(QWidget* window);

// Shows each dialog the main window owns (its FormShow run first when it has
// one), every page of its tab widgets, and once more with every check box
// ticked (rows that only appear then; a check box must start nothing by
// itself), and returns Cut_Texts of the main
// window and of each dialog. Dialogs added to the program later are covered
// as soon as the main window creates them.
std::vector<std::string> Cut_Texts_Of_Every_Window(ui::TFFabrelloFirmWare& main);

// Runs 'action' on the modal dialog the next exec() shows, once it is up; the
// action must end the dialog. Returns false when no modal dialog appeared.
void On_Next_Modal(std::function<void(QDialog*)> action);

// Clicks the named push button of 'parent'.
void Click(QObject* parent, const char* name);

// Writes Fabrello.xml with these values (the others default).
void Write_Settings(const std::filesystem::path& programDir, const std::string& project,
                    const std::string& language = "English", bool internet = false,
                    bool update = false);

} // namespace fabrello::test
