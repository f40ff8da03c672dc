/*
 * Runs the updater program. It reads the arguments, finds the hand-off file through the program's
 * workspace, and then either runs the transfer in console mode or opens a TFEthernet_Update window
 * under a QApplication. In window mode the configurator's settings choose the language, and a
 * refused hand-off file is shown in the window instead of stopping the program; the exit status is
 * the window's own. With --screenshots, the progressShown handler saves pictures and closes the
 * window, and any picture that fails turns the status into Exit_Failure.
 */
#include "ui/UpdaterProgram.h"

#include "shell/AppSettings.h"
#include "shell/MessageTable.h"
#include "shell/ProgramLayout.h"
#include "base/Error.h"
#include "shell/Startup.h"
#include "shell/Workspace.h"
#include "ui/TFEthernet_Update.h"
#include "updater/ExitStatus.h"
#include "updater/HandOffNames.h"
#include "updater/HandOffReader.h"
#include "updater/Updater.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace fabrello::ui {
namespace {

const char* const kUsage =
    "usage: Ethernet_Update [--console] [--handoff FILE] [--screenshots DIR]\n"
    "  --console         print the progress as lines instead of showing a window\n"
    "  --handoff FILE    the hand-off file (default: Ethernet_Update.xml in the program folder, or\n"
    "                    in ~/.local/share/Fabrello when installed)\n"
    "  --screenshots DIR save pictures of the window during and after the transfer into DIR\n"
    "exit status: 0 done, 2 usage, 3 hand-off file refused, 4 device not answering,\n"
    "             5 refused by the device, 6 read-back differs, 7 stopped, 1 other failure\n";

bool savePicture(QWidget& w, const std::filesystem::path& file)
{
    if (!w.grab().save(QString::fromStdString(file.string()), "PNG")) {
        std::fprintf(stderr, "Ethernet_Update: cannot save %s\n", file.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int Run_Updater(int argc, char** argv)
{
    bool console = false;
    std::filesystem::path handOffFile;
    std::optional<std::filesystem::path> screenshots;
    // Options may come in any order and a repeated one keeps its last value. --help answers at
    // once, even when a bad argument follows it.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::fputs(kUsage, stdout);
            return updater::Exit_Success;
        }
        if (!std::strcmp(a, "--console")) {
            console = true;
        } else if ((!std::strcmp(a, "--handoff") || !std::strcmp(a, "--screenshots")) && i + 1 < argc) {
            if (!std::strcmp(a, "--handoff"))
                handOffFile = argv[++i];
            else
                screenshots = std::filesystem::path(argv[++i]);
        } else {
            std::fprintf(stderr, "Ethernet_Update: unknown or incomplete argument '%s'\n%s", a, kUsage);
            return updater::Exit_Usage;
        }
    }
    // The hand-off file lies where the configurator writes it: the same rule
    // places both programs' files.
    shell::Workspace ws;
    try {
        ws = shell::Program_Workspace();
    } catch (const Error& e) {
        std::fprintf(stderr, "Ethernet_Update: %s\n", e.what());
        return updater::Exit_Failure;
    }
    if (handOffFile.empty())
        handOffFile = ws.Program_Dir / updater::hand_off::kFileName;
    if (console)
        return updater::Run_Console(handOffFile, stdout, stderr);

    QApplication app(argc, argv);
    QApplication::setApplicationName("Ethernet_Update");

    // The texts follow the configurator's language, as chosen in its settings.
    shell::AppSettings settings = shell::AppSettings::Read(shell::Settings_File(ws));
    shell::MessageTable messages;
    messages.Load_Language(ws.Language_Dirs(), settings.language);

    std::optional<updater::HandOff> handOff;
    std::string refusal;
    try {
        handOff = updater::Load_Hand_Off(handOffFile);
    } catch (const updater::HandOffError& e) {
        // The text is kept for the window, which shows it while handOff stays empty.
        refusal = e.what();
        std::fprintf(stderr, "Ethernet_Update: the hand-off file %s is refused: %s\n",
                     handOffFile.string().c_str(), e.what());
    }

    TFEthernet_Update window(messages, std::move(handOff), refusal);
    int status = window.Status();
    bool pictures = true;
    bool tookDuring = false;
    QObject::connect(&window, &TFEthernet_Update::progressShown, &window, [&](double share, bool finished) {
        if (!screenshots)
            return;
        // One picture is taken during the transfer, the first time at least 40 % is shown. The
        // save comes first in the &&, so an earlier failure does not skip it, and any failure
        // sticks.
        if (!finished && !tookDuring && share >= 0.4) {
            tookDuring = true;
            pictures = savePicture(window, *screenshots / "updater_during.png") && pictures;
        }
        if (finished) {
            pictures = savePicture(window, *screenshots / "updater_after.png") && pictures;
            // done(0) ends the dialog, and its finished signal then quits the event loop with the
            // window's status.
            window.done(0);
        }
    });
    QObject::connect(&window, &QDialog::finished, &app, [&] {
        status = window.Status();
        QApplication::exit(status);
    });
    if (screenshots) {
        std::error_code ec;
        // A folder that cannot be made raises nothing here; the saves then fail and report it.
        std::filesystem::create_directories(*screenshots, ec);
        window.Set_Close_Delay(60000);
    }
    window.show();
    if (window.Finished()) {
        // A refused hand-off file: the window says why and waits for Close.
        if (screenshots) {
            QTimer::singleShot(0, &window, [&] {
                pictures = savePicture(window, *screenshots / "updater_refused.png");
                window.done(0);
            });
        }
    } else {
        window.Start();
    }
    app.exec();
    status = window.Status();
    // If pictures were asked for and any of them failed, the run fails whatever the transfer did.
    if (screenshots && !pictures)
        return updater::Exit_Failure;
    return status;
}

} // namespace fabrello::ui
