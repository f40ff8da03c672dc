/*
 * Starts the program. It creates the QApplication, parses the command line, checks and resolves
 * the program folder, and builds the workspace. It then gathers the shell, prompter and file
 * dialogs into a UiContext, shows the main window and runs the event loop. Usage errors end with
 * status 2 and folder or workspace errors with 1, both before any window exists; --help prints the
 * usage and ends with 0. With --screenshots, the window is shown, the pictures are saved and the
 * program returns without entering the event loop.
 */
#include "ui/Program.h"

#include "base/Error.h"
#include "shell/ProgramLayout.h"
#include "ui/FileDialogs.h"
#include "ui/QtPrompter.h"
#include "ui/Screenshots.h"
#include "ui/TFFabrelloFirmWare.h"
#include "ui/UiContext.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace fabrello::ui {
namespace {

const char* const kUsage =
    "usage: fabrello [--program-dir DIR] [--variant ZRB|ZRC|ZRD|ZRE] [--quit-when-ready]\n"
    "                [--screenshots DIR]\n"
    "  --program-dir DIR   use DIR as the program folder (default: the folder of the program when\n"
    "                      it holds the program's files and may be written, else the installation's\n"
    "                      data with the user's files in ~/.config/Fabrello and ~/.local/share/Fabrello)\n"
    "  --variant V         show the steps and parameter panels of the family member V: ZRB (BACnet\n"
    "                      slave), ZRC (the EnOcean / MQTT converter, the default), ZRD (PROFIBUS),\n"
    "                      ZRE (PROFINET); for this run only\n"
    "  --quit-when-ready   close the main window as soon as it is shown\n"
    "  --screenshots DIR   save pictures of the main window and each dialog into DIR, then end\n";

struct Options {
    std::filesystem::path programDir;
    parameters::Variant variant = parameters::Build_Variant;
    bool quitWhenReady = false;
    std::optional<std::filesystem::path> screenshots;
};

// Returns the exit status for a command line that ends the program at once.
std::optional<int> parse(const QStringList& args, Options& o)
{
    // Index 0 is the program's own name and is skipped.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--quit-when-ready") {
            o.quitWhenReady = true;
        } else if (a == "--variant" && i + 1 < args.size()) {
            const QString v = args[++i];
            if (v == "ZRB")
                o.variant = parameters::Variant::ZRB;
            else if (v == "ZRC")
                o.variant = parameters::Variant::ZRC;
            else if (v == "ZRD")
                o.variant = parameters::Variant::ZRD;
            else if (v == "ZRE")
                o.variant = parameters::Variant::ZRE;
            else {
                std::fprintf(stderr, "fabrello: unknown variant '%s' (ZRB, ZRC, ZRD or ZRE)\n%s",
                             v.toLocal8Bit().constData(), kUsage);
                return 2;
            }
        } else if ((a == "--program-dir" || a == "--screenshots") && i + 1 < args.size()) {
            const std::filesystem::path value = args[++i].toStdString();
            if (a == "--program-dir")
                o.programDir = value;
            else
                o.screenshots = value;
        } else {
            // Status 2 marks a usage error, unlike status 1 for a bad folder in Run_Program.
            std::fprintf(stderr, "fabrello: unknown or incomplete argument '%s'\n%s",
                         a.toLocal8Bit().constData(), kUsage);
            return 2;
        }
    }
    // nullopt means the program starts normally with the parsed options.
    return std::nullopt;
}

} // namespace

int Run_Program(int argc, char** argv)
{
    // arguments() needs the application object, so it is created before parsing.
    QApplication app(argc, argv);
    QApplication::setApplicationName("Fabrello");
    // The desktop finds the window's entry and icon by this name.
    QGuiApplication::setDesktopFileName("fabrello");
    QApplication::setWindowIcon(QIcon::fromTheme("fabrello"));

    Options options;
    if (auto status = parse(QApplication::arguments(), options))
        return *status;
    if (!options.programDir.empty()) {
        // The error_code overloads keep filesystem failures from throwing; a failing check reads
        // as "not a directory".
        std::error_code ec;
        if (!std::filesystem::is_directory(options.programDir, ec)) {
            std::fprintf(stderr, "fabrello: the program folder %s does not exist\n",
                         options.programDir.string().c_str());
            return 1;
        }
        // A relative folder is resolved against the current directory here. On failure, ec is set
        // and the path comes back empty.
        options.programDir = std::filesystem::absolute(options.programDir, ec);
    }

    shell::Workspace folders;
    try {
        // Errors of the program's own Error type are printed and end the program with status 1.
        // Other exceptions are not caught here.
        folders = shell::Program_Workspace(options.programDir);
    } catch (const Error& e) {
        std::fprintf(stderr, "fabrello: %s\n", e.what());
        return 1;
    }

    shell::Shell shell;
    QtPrompter prompter(shell.messages);
    QtFileDialogs fileDialogs;
    UiContext ctx{shell, prompter, fileDialogs, System_Open_Url(), Service_Version_Check()};
    // Without --variant, this is the build's default variant from Options.
    ctx.variant = options.variant;

    // The main window reads the settings and the message table; its dialogs
    // are created when they are first opened.
    TFFabrelloFirmWare main(ctx, folders);
    main.show();

    if (options.screenshots) {
        // The window is shown before saving so it can be captured, and the saving result decides
        // the exit status.
        const bool ok = Save_Screenshots(main, ctx, *options.screenshots);
        main.close();
        return ok ? 0 : 1;
    }
    if (options.quitWhenReady)
        QTimer::singleShot(0, &main, &QWidget::close);
    // Runs until the last window closes, then returns exec's status.
    return app.exec();
}

} // namespace fabrello::ui
