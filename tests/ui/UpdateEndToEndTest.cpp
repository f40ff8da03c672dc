// A whole update through the window program: Step 5 on the demo configuration
// for the device at 127.0.0.2 starts our updater (its own window, offscreen),
// which sends firmware and banks to a simulated converter listening there.
// Afterwards the converter's active configuration is the project's bank files.
// The echo check is scripted; every datagram stays on the loopback network.
#include "UiTestSupport.h"

#include "ui/TFBoot.h"
#include "update/Echo.h"
#include "update/Reachability.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <random>

#include <csignal>
#include <sys/types.h>

using namespace fabrello;
using namespace fabrello::test;
using namespace std::chrono_literals;

namespace {

class Clock : public update::CheckClock {
public:
    std::chrono::milliseconds now{1000};
    std::chrono::milliseconds Now() override { return now; }
    void Sleep(std::chrono::milliseconds d) override { now += d; }
};

// Every echo request is answered at once.
class Answering : public update::EchoBackend {
public:
    explicit Answering(Clock& c) : m_clock(c) {}
    std::vector<std::string> targets;
    update::EchoReply Echo(const std::string& target, std::string_view payload, std::chrono::milliseconds) override
    {
        targets.push_back(target);
        m_clock.now += 1ms;
        return {update::EchoStatus::Reply, payload.size()};
    }

private:
    Clock& m_clock;
};

// fabrello-device on 127.0.0.2, or on another loopback address when a run in
// parallel holds that one.
std::unique_ptr<ChildProcess> startDevice(const std::filesystem::path& state, std::string& address)
{
    std::mt19937 rng(std::random_device{}());
    for (int attempt = 0; attempt < 20; ++attempt) {
        address = attempt == 0 ? "127.0.0.2"
                               : "127." + std::to_string(150 + rng() % 100) + "." + std::to_string(rng() % 256)
                                     + "." + std::to_string(1 + rng() % 254);
        auto p = std::make_unique<ChildProcess>(Stage_Dir() / "fabrello-device",
                                                std::vector<std::string>{"--address", address, "--state", state.string()});
        if (p->Wait_For_Output("Listening on", 10s))
            return p;
        if (p->Wait(2s) != 3)
            return nullptr;
    }
    return nullptr;
}

} // namespace

class UpdateEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepFiveUpdatesTheSimulatedConverter()
    {
        UiFixture f;
        // The program folder as the build stages it: the updater beside the
        // configurator, the firmware image in MASTER, the demo configuration.
        std::filesystem::copy_file(Stage_Dir() / "Ethernet_Update", f.dir() / "Ethernet_Update");
        std::filesystem::create_directories(f.dir() / "MASTER");
        std::filesystem::copy_file(Stage_Dir() / "MASTER/SimZRC.sim", f.dir() / "MASTER/SimZRC.sim");
        // From the sources: other tests build the staged copy's banks meanwhile.
        std::filesystem::create_directories(f.projects() / "Demo");
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(FABRELLO_SOURCE_DIR)
                                                                 / "resources/PROJECTS/Demo"))
            if (e.is_regular_file())
                std::filesystem::copy_file(e.path(), f.projects() / "Demo" / e.path().filename());
        Write_Settings(f.dir(), "Demo");
        Clock clock;
        Answering echo(clock);
        f.ctx.echoBackend = &echo;
        f.ctx.checkClock = &clock;
        f.Start();

        std::string address;
        const auto state = f.dir() / "device";
        auto device = startDevice(state, address);
        QVERIFY2(device, "the simulated converter did not start");
        const QStringList octets = QString::fromStdString(address).split('.');

        ui::TFBoot* boot = f.main().Boot_Dialog();
        boot->Updater_Wait_Limit = 60s;
        bool ran = false;
        On_Next_Modal([&](QDialog* d) {
            for (int i = 0; i < 4; ++i)
                d->findChild<QLineEdit*>(QString("E_IP%1").arg(i + 1))->setText(octets[i]);
            d->findChild<QComboBox*>("CB_Update_Options")->setCurrentIndex(0); // firmware and configuration
            Click(d, "Btn_Update"); // returns when the updater has ended
            ran = true;
            Click(d, "Btn_Cancel");
        });
        Click(&f.main(), "Btn_CreateBin");
        QVERIFY(ran);
        QCOMPARE(echo.targets.front(), address);
        const std::string boxes = f.prompter.shown.empty() ? "" : f.prompter.shown.front().text;
        QVERIFY2(f.prompter.shown.empty(), boxes.c_str());

        // What the converter now runs is exactly what the configurator compiled.
        const auto bin = f.projects() / "Demo/bin";
        for (const char* bank : {"bank1.bin", "bank2.bin", "bank3.bin"}) {
            const std::string want = Read_All(bin / bank);
            QVERIFY2(!want.empty(), bank);
            QVERIFY2(Read_All(state / bank) == want, bank);
        }
        QVERIFY(Read_All(state / "SimZRC.sim") == Read_All(f.dir() / "MASTER/SimZRC.sim"));
        const std::string out = device->Out();
        QVERIFY2(out.find("Update applied: 4 file(s) now active") != std::string::npos, out.c_str());
        QVERIFY2(out.find("Broker mqtt.plant.local:1883") != std::string::npos, out.c_str());

        // Step 5 tells how the update went, and still does after the
        // configuration is opened again.
        auto* result = f.main().findChild<QLabel*>("L_Update_Result");
        QVERIFY(result->isVisible());
        const QString total = QString::number(Read_All(f.dir() / "MASTER/SimZRC.sim").size()
                                              + Read_All(bin / "bank1.bin").size() + Read_All(bin / "bank2.bin").size()
                                              + Read_All(bin / "bank3.bin").size());
        QVERIFY2(QRegularExpression("^Last update \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: done, " + total
                                    + " bytes sent, \\d+ repeats$")
                     .match(result->text())
                     .hasMatch(),
                 qPrintable(result->text()));
        const QString shown = result->text();
        f.main().Show_Configuration();
        QCOMPARE(result->text(), shown);
    }

    void stepFiveShowsWhyTheUpdateFailed()
    {
        UiFixture f;
        std::filesystem::copy_file(Stage_Dir() / "Ethernet_Update", f.dir() / "Ethernet_Update");
        std::filesystem::create_directories(f.projects() / "Demo");
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(FABRELLO_SOURCE_DIR)
                                                                 / "resources/PROJECTS/Demo"))
            if (e.is_regular_file())
                std::filesystem::copy_file(e.path(), f.projects() / "Demo" / e.path().filename());
        Write_Settings(f.dir(), "Demo");
        Clock clock;
        Answering echo(clock); // the echo answers, the converter does not
        f.ctx.echoBackend = &echo;
        f.ctx.checkClock = &clock;
        f.Start();
        auto* result = f.main().findChild<QLabel*>("L_Update_Result");
        QVERIFY(!result->isVisible()); // no update yet

        std::mt19937 rng(std::random_device{}());
        const QStringList octets = {"127", QString::number(200 + rng() % 50), QString::number(rng() % 256),
                                    QString::number(1 + rng() % 254)};
        ui::TFBoot* boot = f.main().Boot_Dialog();
        // After a failure the updater's window stays open for the user to read:
        // the configurator stops waiting and shows what the updater kept.
        boot->Updater_Wait_Limit = 15s;
        On_Next_Modal([&](QDialog* d) {
            for (int i = 0; i < 4; ++i)
                d->findChild<QLineEdit*>(QString("E_IP%1").arg(i + 1))->setText(octets[i]);
            d->findChild<QComboBox*>("CB_Update_Options")->setCurrentIndex(2); // configuration
            Click(d, "Btn_Update");
            Click(d, "Btn_Cancel");
        });
        Click(&f.main(), "Btn_CreateBin");
        // The updater we started, found by its program file in our folder.
        const auto program = std::filesystem::canonical(f.dir() / "Ethernet_Update");
        for (const auto& e : std::filesystem::directory_iterator("/proc")) {
            std::error_code ec;
            if (std::filesystem::read_symlink(e.path() / "exe", ec) == program)
                ::kill(pid_t(std::stol(e.path().filename().string())), SIGTERM);
        }
        QVERIFY(result->isVisible());
        // The reason in the user's words beside the step; the updater's own,
        // naming the device, follow in the tip.
        QVERIFY2(QRegularExpression("^Last update \\S+ \\S+ failed: the device does not answer$")
                     .match(result->text())
                     .hasMatch(),
                 qPrintable(result->text()));
        const QString device = "The device " + octets.join('.');
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(result->text() + "\n" + device)
                                    + " (does not|did not) answer")
                     .match(result->toolTip())
                     .hasMatch(),
                 qPrintable(result->toolTip()));
    }
};

QTEST_MAIN(UpdateEndToEndTest)
#include "UpdateEndToEndTest.moc"
