// Showing Step 4 on a full topic file (1024 publish and 1024 subscribe rows)
// against loading the same file into the editor's tables alone. The figure is
// the ratio Show_Dialog / Load_File: what the model over the grids and the
// views' layout add to the load (target at most 1.5).
//
//   Load_File      - MQTT_Set_Topic.xml read into the two 1025-row grids
//   Show_Dialog    - FormShow of the real dialog on the offscreen platform (the
//                    same load inside one model reset per table, columns hidden
//                    and shown, current cell set), then both views laid out:
//                    rows, columns, headers and scroll ranges
//   Show_And_Paint - for comparison: the dialog hidden, FormShow, shown, and
//                    every pending event handled, the first paint of the whole
//                    dialog included; painting does not depend on the number
//                    of rows (only the rows in sight are drawn)
#include "mqtt/TopicEditor.h"
#include "mqtt/TopicTables.h"
#include "shell/Startup.h"
#include "ui/FileDialogs.h"
#include "ui/GridView.h"
#include "ui/TFMQTT_Set_Topic.h"
#include "ui/UiContext.h"

#include "base/AtomicFile.h"
#include "base/Prompter.h"
#include "../support/FullTopicFile.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace fabrello;
namespace pub = mqtt::pub;


// A program folder with one configuration holding the full file, started up
// as the program does, and the dialog created once.
struct Program {
    std::filesystem::path dir;
    shell::Shell shell;
    RecordingPrompter prompter;
    ui::ScriptedFileDialogs files;
    ui::UiContext ctx{shell, prompter, files, {}, {}};
    std::unique_ptr<ui::TFMQTT_Set_Topic> dialog;

    Program()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "topicdialogbench.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        dir = pattern;
        std::filesystem::create_directories(dir / "PROJECTS" / "Bench");
        Write_File_Atomic(dir / "Fabrello.xml",
                          "<Conf_Settings><lastproj><projectname>Bench</projectname></lastproj></Conf_Settings>");
        Write_File_Atomic(dir / "PROJECTS" / "Bench" / "MQTT_Set_Topic.xml", bench::Full_Topic_File());
        shell::Start_Up(shell, dir);
        if (!shell.workspace.Has_Project())
            throw std::runtime_error("the benchmark configuration is not active");
        dialog = std::make_unique<ui::TFMQTT_Set_Topic>(ctx, nullptr);
    }
    ~Program()
    {
        dialog.reset();
        std::filesystem::remove_all(dir);
    }
};

// Made at the first use and ended before the application object.
std::unique_ptr<Program> g_program;

Program& program()
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    return *g_program;
}

void Load_File(benchmark::State& state)
{
    const auto file = program().shell.workspace.MQTT_Set_Topic_File;
    mqtt::TopicEditor editor;
    for (auto _ : state) {
        editor.Load(file);
        benchmark::DoNotOptimize(editor.tables.pub.cell(mqtt::kTopicRows, pub::Topic).data());
    }
}

// Runs the layout the views would run at their next event: the posted
// layout requests of the widgets, then the views' own delayed item layout,
// which any question about a position answers first.
void layOut(ui::TFMQTT_Set_Topic& d)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (ui::GridView* v : d.findChildren<ui::GridView*>())
        benchmark::DoNotOptimize(v->indexAt(QPoint(0, 0)));
}

void Show_Dialog(benchmark::State& state)
{
    ui::TFMQTT_Set_Topic& d = *program().dialog;
    d.show();
    QApplication::processEvents();
    for (auto _ : state) {
        d.FormShow();
        layOut(d);
    }
    d.hide();
    QApplication::processEvents();
    if (!program().prompter.shown.empty())
        state.SkipWithError(program().prompter.shown[0].text.c_str());
}

void Show_And_Paint(benchmark::State& state)
{
    ui::TFMQTT_Set_Topic& d = *program().dialog;
    for (auto _ : state) {
        d.FormShow();
        d.show();
        QApplication::processEvents();
        state.PauseTiming();
        d.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (!program().prompter.shown.empty())
        state.SkipWithError(program().prompter.shown[0].text.c_str());
}

BENCHMARK(Load_File)->Unit(benchmark::kMillisecond);
BENCHMARK(Show_Dialog)->Unit(benchmark::kMillisecond);
BENCHMARK(Show_And_Paint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // No display needed: the dialog is laid out and painted offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset();
    return 0;
}
