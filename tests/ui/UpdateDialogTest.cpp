// Step 5: the update button compiles and writes the bank files, then the update
// dialog in both layouts: address fields, the point key, the options, the echo
// check, the hand-off file, the updater's start and the wait for it. No echo
// request leaves the machine: the scripted backend answers, and the one system
// check goes to 127.0.0.1.
#include "UiTestSupport.h"

#include "image/DeviceImage.h"
#include "shell/Configurations.h"
#include "ui/TFBoot.h"
#include "ui/WindowRules.h"
#include "update/Echo.h"
#include "update/HandOff.h"
#include "update/Reachability.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <deque>
#include <sys/wait.h>

using namespace fabrello;
using namespace fabrello::test;
using std::chrono::milliseconds;

namespace {

// Time that moves only when the check waits or an echo takes its time.
class FakeClock : public update::CheckClock {
public:
    // The clock starts at 1000 ms, and in this file it advances only through Sleep and
    // ScriptedEcho, so the dialog's waits and echo timeouts take no real time.
    milliseconds now{1000};
    milliseconds Now() override { return now; }
    // Returns at once and only adds d to now; for example, a 500 ms sleep moves now from 1000 to
    // 1500 without blocking.
    void Sleep(milliseconds d) override { now += d; }
};

// Echo replies from a script (the last entry repeats). 'during' runs inside
// every attempt, while the dialog is checking.
class ScriptedEcho : public update::EchoBackend {
public:
    explicit ScriptedEcho(FakeClock& clock) : m_clock(clock) {}
    // Starts with a single Reply, so by default every attempt is answered. The script must hold at
    // least one entry, because Echo reads front() without a check; {Reply, Timed_Out} answers the
    // first attempt and times out every later one.
    std::deque<update::EchoStatus> script{update::EchoStatus::Reply};
    // Every target asked for, in order and with repeats; tests check that it stays empty when no
    // check may run, or that it holds only the loopback address.
    std::vector<std::string> targets;
    // Optional hook run before the status is taken from the script, so a test can look at the
    // dialog's busy state while a check is in progress.
    std::function<void()> during;

    // Records the target, runs the hook, then takes the scripted status. A reply costs 1 ms of
    // fake time and reports the payload's size; any other status uses up the whole timeout and
    // reports 0 bytes, so a 1000 ms timeout moves now from 1000 to 2000.
    update::EchoReply Echo(const std::string& target, std::string_view payload, milliseconds timeout) override
    {
        targets.push_back(target);
        if (during)
            during();
        const auto s = script.front();
        // Pops only while more than one entry remains, so the last entry repeats for all further
        // attempts.
        if (script.size() > 1)
            script.pop_front();
        m_clock.now += s == update::EchoStatus::Reply ? milliseconds(1) : timeout;
        return {s, s == update::EchoStatus::Reply ? payload.size() : 0};
    }

private:
    // Refers to Step5's clock, which the dialog also reads through CheckClock, so the time an echo
    // takes is seen by the check.
    FakeClock& m_clock;
};

// A configuration "P", the scripted echo, and the update dialog.
struct Step5 {
    // Declared first so that it is built before the clock and the echo; the constructor then
    // points the context at those two.
    UiFixture f;
    FakeClock clock;
    // Declared after clock because it holds a reference to it, and members are built in
    // declaration order.
    ScriptedEcho echo{clock};
    // The main window's update dialog; it stays null until the constructor fetches it after Start.
    ui::TFBoot* d = nullptr;

    // The default address is loopback. The project folder and settings file must exist before
    // Start runs start-up, and the context gets the scripted echo and clock before Start creates
    // the dialogs; the address is set after Start so that the settings loaded at start-up do not
    // replace it.
    explicit Step5(const std::string& ipaddress = "127.0.0.1")
    {
        std::filesystem::create_directories(f.projects() / "P");
        Write_Settings(f.dir(), "P");
        f.ctx.echoBackend = &echo;
        f.ctx.checkClock = &clock;
        f.Start();
        f.shell.settings.ipaddress = ipaddress;
        d = f.main().Boot_Dialog();
    }
    ~Step5()
    {
        if (d)
            d->hide();
    }
    // Form type 1 is the Ethernet layout and 0 the serial one, as the titles checked below show.
    // FormShow runs before show so the controls are filled from the settings first; a window that
    // is never exposed only gives a warning, and the test goes on.
    void Show(int formType = 1)
    {
        d->Form_Type = ui::TFBoot::FormType(formType);
        d->FormShow();
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            qWarning("the update dialog was not shown");
    }
    // Finds a control by objectName below the dialog and stops the whole run with qFatal when it
    // is missing, so a renamed control fails with its name instead of a null dereference.
    template <typename T = QWidget>
    T* w(const char* name) const
    {
        T* c = d->findChild<T*>(name);
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // field(1) reads E_IP1, the first address byte; fields() gathers all four in order for one
    // comparison.
    QString field(int i) const { return w<QLineEdit>(("E_IP" + std::to_string(i)).c_str())->text(); }
    QStringList fields() const { return {field(1), field(2), field(3), field(4)}; }
    // The file of bank n as image::Bank_File names it inside project P, where the update button
    // writes it.
    std::filesystem::path bank(int n) const { return image::Bank_File(f.projects() / "P", n); }
    // The hand-off file and the updater are both expected directly in the program folder.
    std::filesystem::path handOff() const { return f.dir() / "Ethernet_Update.xml"; }
    std::filesystem::path updater() const { return f.dir() / "Ethernet_Update"; }
    // A stand-in updater: records its arguments and the hand-off file it read.
    void Stand_In_Updater(const std::string& extra = "")
    {
        // A shell script that writes its argument count ($#) to updater.ran and copies the
        // hand-off file to updater.read, both beside itself; extra is appended as further script
        // lines.
        Write_All(updater(), "#!/bin/sh\ndir=$(dirname \"$0\")\necho \"$#\" > \"$dir/updater.ran\"\n"
                             "cat \"$dir/Ethernet_Update.xml\" > \"$dir/updater.read\"\n"
                                 + extra);
        // owner_all gives the script the execute bit for the test user, so the dialog can start
        // it.
        std::filesystem::permissions(updater(), std::filesystem::perms::owner_all);
    }
    bool Updater_Ran() const { return std::filesystem::exists(f.dir() / "updater.ran"); }
    // Sets the four fields directly with setText, bypassing the point-key handling that
    // pointKeyEnterAndEscape covers.
    void Set_Address(const char* a, const char* b, const char* c, const char* e)
    {
        w<QLineEdit>("E_IP1")->setText(a);
        w<QLineEdit>("E_IP2")->setText(b);
        w<QLineEdit>("E_IP3")->setText(c);
        w<QLineEdit>("E_IP4")->setText(e);
    }
    // The dialog is back to rest: no status, buttons usable, normal cursor.
    bool Idle() const
    {
        // Every condition must hold: not busy, empty status, Update, Cancel and the address panel
        // enabled, and no override cursor left on the application's stack.
        return !d->Busy() && d->Status_Text().isEmpty() && w("Btn_Update")->isEnabled()
               && w("Btn_Cancel")->isEnabled() && w("P_IP_Address")->isEnabled() && !QApplication::overrideCursor();
    }
};

// Counts the showings of a widget.
class ShowCounter : public QObject {
public:
    // Has no parent; it lives on the stack of the test that creates it, and destroying it removes
    // the filter.
    explicit ShowCounter(QWidget* w) { w->installEventFilter(this); }
    int shown = 0;

protected:
    // Counts Show events only, and returns false so that every event still reaches the widget.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

} // namespace

// Each private slot runs as one Qt Test case with its own Step5, and so with its own program
// folder and settings.
class UpdateDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Btn_CreateBin compiles, writes the banks and then opens the update dialog modally;
    // On_Next_Modal has to be armed before the click, because exec() blocks until the action ends
    // the dialog.
    void updateButtonWritesTheBanksEvenWhenCancelled()
    {
        Step5 s;
        bool opened = false;
        On_Next_Modal([&](QDialog* dialog) {
            opened = dialog == s.d;
            QCOMPARE(int(s.d->Form_Type), 1);
            QCOMPARE(s.d->windowTitle(), QString("Update Device by Ethernet (UDP)"));
            // The banks are on disk before the dialog is up.
            QCOMPARE(std::filesystem::file_size(s.bank(1)), uintmax_t(2048));
            Click(dialog, "Btn_Cancel");
        });
        // Returns only after the action has ended the modal dialog with Cancel.
        Click(&s.f.main(), "Btn_CreateBin");
        QVERIFY(opened);
        QVERIFY(!s.d->isVisible());
        QVERIFY(s.f.prompter.shown.empty());
        QCOMPARE(std::filesystem::file_size(s.bank(2)), uintmax_t(8));
        QCOMPARE(std::filesystem::file_size(s.bank(3)), uintmax_t(174));
        // Nothing of the update itself happened.
        QVERIFY(s.echo.targets.empty());
        QVERIFY(!std::filesystem::exists(s.handOff()));

        // Escape cancels too, and a second press compiles again.
        std::filesystem::remove(s.bank(3));
        // Bank 3 was removed just before, so the size check after this press proves that the press
        // compiled again.
        On_Next_Modal([&](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        Click(&s.f.main(), "Btn_CreateBin");
        QVERIFY(!s.d->isVisible());
        QCOMPARE(std::filesystem::file_size(s.bank(3)), uintmax_t(174));
    }

    // A first good build gives reference banks; each broken project must then show exactly one
    // error box, never show the update dialog, and leave all three bank files byte for byte as
    // before.
    void failingBuildShowsItsErrorAndOpensNoDialog()
    {
        Step5 s;
        // Ends the dialog of the first, successful build, so the later presses start from banks
        // already written.
        On_Next_Modal([](QDialog* dialog) { dialog->reject(); });
        Click(&s.f.main(), "Btn_CreateBin");
        const std::string before[3] = {Read_All(s.bank(1)), Read_All(s.bank(2)), Read_All(s.bank(3))};
        // Installed after the good build's showing, so it counts only showings caused by the
        // failing builds.
        ShowCounter shows(s.d);

        const auto project = s.f.projects() / "P";
        const struct {
            const char* name;
            const char* file;
            std::string content;
            const char* words; // part of the error text
        } cases[] = {
            {"malformed EnOcean.xml", "EnOcean.xml", "<EnOcean><DevicesList><Device/></DevicesList></EnOcean>", ""},
            {"oversize bank 3", "ParGen.xml",
             "<Par_Gen><MQTT_Client_ID>c</MQTT_Client_ID><MQTT_Clean_Session>1</MQTT_Clean_Session>"
             "<TLS_Client_Auth_Key>" + std::string(140000, 'K')
                 + "</TLS_Client_Auth_Key></Par_Gen><!--SW_VERSION = 1.001-->",
             "does not fit"},
        };
        for (const auto& c : cases) {
            // Both files are removed each round so that one case's file cannot carry over into the
            // next.
            std::filesystem::remove(project / "EnOcean.xml");
            std::filesystem::remove(project / "ParGen.xml");
            Write_All(project / c.file, c.content);
            s.f.prompter.shown.clear();
            Click(&s.f.main(), "Btn_CreateBin");
            // Exactly one box per press, so the error is neither missing nor repeated.
            QVERIFY2(s.f.prompter.shown.size() == 1, c.name);
            QCOMPARE(s.f.prompter.shown[0].kind, BoxKind::Error);
            QVERIFY2(!s.f.prompter.shown[0].text.empty(), c.name);
            QVERIFY2(s.f.prompter.shown[0].text.find(c.words) != std::string::npos, s.f.prompter.shown[0].text.c_str());
            QCOMPARE(shows.shown, 0);
            for (int n = 1; n <= 3; ++n)
                QVERIFY2(Read_All(s.bank(n)) == before[n - 1], c.name);
        }
    }

    void addressFieldsFromTheStoredAddress()
    {
        // First showing with an address that does not split: the initial zeros.
        Step5 s("192.168.2");
        // Stored before Show, and FormShow copies them into the option combo box and the read-back
        // check box.
        s.f.shell.settings.Last_Update_Option = 2;
        s.f.shell.settings.Last_Read_Back = false;
        s.Show();
        QCOMPARE(s.fields(), QStringList({"0", "0", "0", "0"}));
        QCOMPARE(s.w<QComboBox>("CB_Update_Options")->currentIndex(), 2);
        QVERIFY(!s.w<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
        QCOMPARE(QApplication::focusWidget(), s.w("E_IP1"));

        const struct {
            const char* stored;
            QStringList shown;
        } cases[] = {
            {"192.168.2.205", {"192", "168", "2", "205"}},
            {"192.168.2", {"192", "168", "2", "205"}},     // keeps the fields
            {" 10 . 0 . 0 . 7 ", {"10", "0", "0", "7"}},   // parts trimmed
            {"1.2.3.4.5", {"10", "0", "0", "7"}},
            {"$C0.168.2.1", {"$C0", "168", "2", "1"}},
            {"256.1.1.1", {"$C0", "168", "2", "1"}},
        };
        // Each case runs FormShow again on the same dialog, so a rejected address shows what the
        // previous case left; for example 1.2.3.4.5 has five parts and keeps 10, 0, 0, 7.
        for (const auto& c : cases) {
            s.f.shell.settings.ipaddress = c.stored;
            s.d->FormShow();
            QCOMPARE(s.fields(), c.shown);
        }
    }

    void pointKeyEnterAndEscape()
    {
        Step5 s;
        s.Show();
        // The point moves on (the next field's text is selected, so typing replaces it).
        for (char c : std::string("127.0.0.1"))
            QTest::keyClick(QApplication::focusWidget(), c);
        // Typing the last 1 leaves focus in E_IP4, since a point there does not move on.
        QCOMPARE(s.fields(), QStringList({"127", "0", "0", "1"}));
        QCOMPARE(QApplication::focusWidget(), s.w("E_IP4"));
        // In the last field it does nothing; other keys are typed as they come.
        QTest::keyClicks(s.w("E_IP4"), ".x");
        QCOMPARE(QApplication::focusWidget(), s.w("E_IP4"));
        QCOMPARE(s.field(4), QString("1x"));
        // Removes the typed x so that E_IP4 holds 1 again for the update below.
        QTest::keyClick(s.w("E_IP4"), Qt::Key_Backspace);

        // Enter in an address field starts the update.
        s.echo.script = {update::EchoStatus::Timed_Out};
        // Every attempt times out, so the update ends with the not-found warning and starts
        // nothing.
        QTest::keyClick(s.w("E_IP2"), Qt::Key_Return);
        QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{"Device Not Found!"});
        QCOMPARE(s.echo.targets.front(), std::string("127.0.0.1"));

        // Enter on a focused Cancel cancels rather than updating.
        s.echo.targets.clear();
        // Cancel gets focus explicitly, so Return goes to it rather than to the default Update
        // button.
        s.w("Btn_Cancel")->setFocus();
        QTest::keyClick(s.w("Btn_Cancel"), Qt::Key_Return);
        QVERIFY(!s.d->isVisible());
        QVERIFY(s.echo.targets.empty());

        // Escape cancels.
        s.Show();
        QTest::keyClick(s.w("E_IP1"), Qt::Key_Escape);
        QVERIFY(!s.d->isVisible());
    }

    // Six runs, options 0 to 2 each with read-back on and off; each must rewrite the hand-off file
    // exactly as update::Hand_Off_Xml builds it, and store the choice in the settings.
    void handOffFileForEachOptionAndReadBack()
    {
        Step5 s;
        s.Stand_In_Updater();
        s.Show();
        s.Set_Address("127", "0", "0", "1");
        for (int option = 0; option < 3; ++option) {
            for (bool readBack : {true, false}) {
                std::filesystem::remove(s.f.dir() / "updater.read");
                s.w<QComboBox>("CB_Update_Options")->setCurrentIndex(option);
                s.w<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(readBack);
                Click(s.d, "Btn_Update");
                QVERIFY(s.f.prompter.shown.empty());
                // The expected text comes from the same builder with the same workspace, so this
                // checks the arguments the dialog passes rather than the XML layout.
                const std::string expected = update::Hand_Off_Xml(s.f.shell.workspace, "127.0.0.1", option, readBack);
                QCOMPARE(Read_All(s.handOff()), expected);
                // The stand-in read exactly that file, and got no argument.
                QCOMPARE(Read_All(s.f.dir() / "updater.read"), expected);
                QCOMPARE(Read_All(s.f.dir() / "updater.ran"), std::string("0\n"));
                QCOMPARE(s.f.shell.settings.Last_Update_Option, option);
                QCOMPARE(s.f.shell.settings.Last_Read_Back, readBack);
                QVERIFY(s.Idle());
                // The dialog stays open for the user to close.
                QVERIFY(s.d->isVisible());
            }
        }
        QCOMPARE(s.f.shell.settings.ipaddress, std::string("127.0.0.1"));
    }

    // Clearing both context pointers makes the dialog use the system echo and its own clock; the
    // address is loopback, so the request stays on the machine.
    void checkAgainstLoopbackStartsTheUpdater()
    {
        Step5 s;
        s.f.ctx.echoBackend = nullptr; // the system's echo, to 127.0.0.1 only
        s.f.ctx.checkClock = nullptr;
        s.f.shell.settings.ipaddress = "10.1.1.1";
        s.Stand_In_Updater();
        s.Show();
        s.Set_Address("127", "0", "0", "1");
        s.w<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
        Click(s.d, "Btn_Update");
        // Msg(937) is the box shown when no echo can be sent; where the machine allows none, the
        // case is skipped rather than failed.
        if (!s.f.prompter.shown.empty() && s.f.prompter.shown[0].text == s.f.Msg(937))
            QSKIP("no way to send an ICMP echo on this machine");
        QVERIFY(s.f.prompter.shown.empty());
        // ping_res is 1 after a reply; noAnswerWarnsAndStoresNothing shows 2 when no reply came.
        QCOMPARE(int(s.d->ping_res), 1);
        QVERIFY(s.Updater_Ran());
        // Read-back is expected true because this test leaves the check box as FormShow set it
        // from the stored setting.
        QCOMPARE(Read_All(s.f.dir() / "updater.read"),
                 update::Hand_Off_Xml(s.f.shell.workspace, "127.0.0.1", 2, true));
        QCOMPARE(s.f.shell.settings.ipaddress, std::string("127.0.0.1"));
    }

    void noAnswerWarnsAndStoresNothing()
    {
        Step5 s("10.1.1.1");
        s.f.shell.settings.Last_Update_Option = 1;
        s.Stand_In_Updater();
        s.Show();
        s.Set_Address("127", "0", "0", "1");
        s.w<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
        s.w<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
        // One reply followed by timeouts still ends in Device Not Found, and the hook must see at
        // least two attempts.
        s.echo.script = {update::EchoStatus::Reply, update::EchoStatus::Timed_Out};
        int checks = 0;
        // Runs inside each attempt, so it sees the dialog in the middle of its check.
        s.echo.during = [&] {
            // While checking: the status line, a busy cursor, no second press.
            ++checks;
            QCOMPARE(s.d->Status_Text(), QString("Checking whether the device answers: 127.0.0.1"));
            QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            QVERIFY(!s.w("Btn_Update")->isEnabled());
            QVERIFY(s.d->Busy());
        };
        Click(s.d, "Btn_Update");
        QVERIFY(checks >= 2);
        QCOMPARE(int(s.d->ping_res), 2);
        QCOMPARE(s.f.prompter.shown.size(), size_t(1));
        QCOMPARE(s.f.prompter.shown[0].kind, BoxKind::Warning);
        QCOMPARE(s.f.prompter.shown[0].text, std::string("Device Not Found!"));
        QCOMPARE(s.f.shell.settings.ipaddress, std::string("10.1.1.1"));
        QCOMPARE(s.f.shell.settings.Last_Update_Option, 1);
        QVERIFY(s.f.shell.settings.Last_Read_Back);
        QVERIFY(!std::filesystem::exists(s.handOff()));
        QVERIFY(!s.Updater_Ran());
        QVERIFY(s.Idle());
        QVERIFY(std::all_of(s.echo.targets.begin(), s.echo.targets.end(),
                            [](const std::string& t) { return t == "127.0.0.1"; }));

        // An address that cannot be sent to: message 937 as an error.
        s.f.prompter.shown.clear();
        s.echo.during = nullptr;
        // Send_Failed, here for a field holding x, gives an error box instead of the not-found
        // warning.
        s.echo.script = {update::EchoStatus::Send_Failed};
        s.Set_Address("127", "0", "0", "x");
        Click(s.d, "Btn_Update");
        QCOMPARE(s.f.prompter.shown.size(), size_t(1));
        QCOMPARE(s.f.prompter.shown[0].kind, BoxKind::Error);
        QCOMPARE(s.f.prompter.shown[0].text, std::string("Error!!! Check the Ip Address"));
        QVERIFY(!std::filesystem::exists(s.handOff()));
        QVERIFY(s.Idle());
    }

    void missingUpdaterIsNamed()
    {
        Step5 s;
        s.Show();
        s.Set_Address("127", "0", "0", "1");
        Click(s.d, "Btn_Update");
        QCOMPARE(s.f.prompter.shown.size(), size_t(1));
        QCOMPARE(s.f.prompter.shown[0].kind, BoxKind::Error);
        QCOMPARE(s.f.prompter.shown[0].text, "The update program could not be started:\n" + s.updater().string()
                                                 + "\nThe file does not exist.");
        // The hand-off file and the choice stay.
        QVERIFY(std::filesystem::exists(s.handOff()));
        QCOMPARE(s.f.shell.settings.ipaddress, std::string("127.0.0.1"));
        QVERIFY(s.Idle());
        QVERIFY(s.d->isVisible());
    }

    void waitForTheUpdaterRepaintsAndTakesNoInput()
    {
        Step5 s;
        // The stand-in outlives the wait; it leaves its process id for the test to end it.
        s.Stand_In_Updater("echo $$ > \"$dir/updater.pid\"\nexec sleep 30\n");
        s.d->Updater_Wait_Limit = milliseconds(600);
        s.Show();
        s.Set_Address("127", "0", "0", "1");
        // A separate top-level field: during the wait its keystrokes must be swallowed as well,
        // not only the dialog's.
        QLineEdit probe;
        probe.setObjectName("probe");
        probe.show();
        int rounds = 0;
        bool busyShown = false;
        QTimer during;
        // The 50 ms ticks fire during Click's wait; at least three rounds within the 600 ms limit
        // show that events are still processed.
        during.setInterval(50);
        QObject::connect(&during, &QTimer::timeout, [&] {
            // Timers run during the wait: the window is not frozen.
            ++rounds;
            // Acts only once the status shows Msg(944), so the checks below run during the wait
            // itself.
            if (s.d->Status_Text() != QString::fromStdString(s.f.Msg(944)))
                return;
            busyShown = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor
                        && !s.w("Btn_Update")->isEnabled();
            // Input goes nowhere: not into a field, not to Escape or the close box.
            QTest::keyClicks(&probe, "abc");
            // Escape and the close request must not end the dialog; isVisible after the click
            // checks that.
            QTest::keyClick(s.d, Qt::Key_Escape);
            s.d->close();
        });
        during.start();
        Click(s.d, "Btn_Update");
        during.stop();
        QVERIFY(rounds >= 3);
        QVERIFY(busyShown);
        QCOMPARE(probe.text(), QString());
        QVERIFY(s.d->isVisible());
        QVERIFY(s.f.prompter.shown.empty());
        QVERIFY(s.Idle());
        // Input works again after the wait.
        QTest::keyClicks(&probe, "ok");
        QCOMPARE(probe.text(), QString("ok"));

        // The updater was left running; the test started it, the test ends it.
        QTRY_VERIFY(std::filesystem::exists(s.f.dir() / "updater.pid"));
        // The pid comes from the script's echo $$, and exec keeps that pid for sleep.
        const pid_t pid = std::stoi(Read_All(s.f.dir() / "updater.pid"));
        // S is the sleeping state, so the updater is still alive after the wait ended.
        QCOMPARE(Process_State(pid), 'S');
        ::kill(pid, SIGKILL);
        // Once ended, it is collected: no finished process stays behind.
        QCOMPARE(Wait_Until_Gone(pid), '\0');
    }

    void serialLayoutStoresTheOptionsOnly()
    {
        Step5 s("10.1.1.1");
        // Decides which device paths exist; the test expects /dev/ttyS0 listed as COM1,
        // /dev/ttyUSB1 as COM34, and /dev/ttyACM0 as COM65.
        s.d->comProbe = [](const std::filesystem::path& p) {
            return p == "/dev/ttyS0" || p == "/dev/ttyUSB1";
        };
        s.Show(0);
        QCOMPARE(s.d->windowTitle(), QString("Update Device by Serial"));
        QCOMPARE(s.w<QLabel>("L_SW_Desc")->text(), QString("Update Device Using the Serial Port"));
        QVERIFY(s.w("P_Serial")->isVisible());
        QVERIFY(!s.w("P_IP_Address")->isVisible());
        QVERIFY(!s.w("P_Eth_Search")->isVisible());
        auto* ports = s.w<QComboBox>("CB_COM_Port");
        QCOMPARE(ports->count(), 2);
        QCOMPARE(ports->itemText(0), QString("COM1"));
        QCOMPARE(ports->itemText(1), QString("COM34"));
        QCOMPARE(ports->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), ports);
        QCOMPARE(s.w<QLabel>("L_COM_Port")->text(), QString("Select the COM port for the Update"));

        s.w<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
        s.w<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
        // In the serial layout Update only stores the option and read-back: no echo, no hand-off
        // file, and the address is unchanged.
        Click(s.d, "Btn_Update");
        QCOMPARE(s.f.shell.settings.Last_Update_Option, 1);
        QVERIFY(!s.f.shell.settings.Last_Read_Back);
        QCOMPARE(s.f.shell.settings.ipaddress, std::string("10.1.1.1"));
        QVERIFY(s.echo.targets.empty());
        QVERIFY(!std::filesystem::exists(s.handOff()));

        // The list button probes again.
        s.d->comProbe = [](const std::filesystem::path& p) { return p == "/dev/ttyACM0"; };
        // Runs the probe again and replaces the list, so the two earlier ports are gone.
        Click(s.d, "Btn_COM_List");
        QCOMPARE(ports->count(), 1);
        QCOMPARE(ports->itemText(0), QString("COM65"));
    }

    void layoutTextsAndTabOrder()
    {
        Step5 s;
        s.Show();
        QCOMPARE(s.d->width(), 449);
        QVERIFY(s.w("P_Title")->isVisible());
        QVERIFY(s.w("P_IP_Address")->isVisible());
        QVERIFY(s.w("P_Options")->isVisible());
        QVERIFY(s.w("P_Button")->isVisible());
        QVERIFY(!s.w("P_Serial")->isVisible());
        QVERIFY(!s.w("P_Eth_Search")->isVisible());
        auto* options = s.w<QComboBox>("CB_Update_Options");
        QCOMPARE(options->count(), 3);
        QCOMPARE(options->itemText(0), QString("Firmware + Configuration"));
        QCOMPARE(options->itemText(1), QString("Firmware"));
        QCOMPARE(options->itemText(2), QString("Configuration"));
        QCOMPARE(s.w<QLabel>("L_IP_Address")->text(), QString("Insert the IP Address of Device"));
        QCOMPARE(ui::Plain_Text(s.w<QPushButton>("Btn_Update")->text()), QString("Execute Update Firmware"));
        QCOMPARE(ui::Plain_Text(s.w<QPushButton>("Btn_Cancel")->text()), QString("Cancel"));
        QCOMPARE(ui::Plain_Text(s.w<QCheckBox>("CB_Update_Option_Read_Back")->text()), QString("Read Back"));
        QCOMPARE(s.w("E_IP3")->toolTip(), QString("Insert third byte of IP Address"));
        QCOMPARE(s.w("Btn_Update")->toolTip(), QString("Start the update of Device"));
        QVERIFY(s.w<QPushButton>("Btn_Update")->isDefault());

        // Tab walks the layout: the four fields, the options, the buttons.
        QStringList order;
        // Eight presses starting from E_IP1, recording each focus before moving on.
        for (int i = 0; i < 8; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"E_IP1", "E_IP2", "E_IP3", "E_IP4", "CB_Update_Options",
                                     "CB_Update_Option_Read_Back", "Btn_Update", "Btn_Cancel"}));

        // Every text whole in the three languages.
        for (const char* language : {"English", "Deutsch", "Italiano"}) {
            s.f.shell.settings.language = language;
            // Loads the messages of the language before Change_Language and each Show, so the
            // texts measured are that language's.
            s.f.shell.messages.Load_Language(s.f.shell.workspace.Language_Dir, s.f.shell.settings.language);
            s.f.main().Change_Language();
            for (int formType : {1, 0}) {
                s.Show(formType);
                // The panels lay out their rows when their layout requests arrive.
                QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                for (QWidget* c : s.d->findChildren<QWidget*>()) {
                    if (!c->isVisible())
                        continue;
                    auto* label = qobject_cast<QLabel*>(c);
                    // Wrapping labels are checked for height at their width, since their width
                    // hint does not bound their text.
                    if (label && label->wordWrap()) {
                        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                                 qPrintable(QString("%1 %2").arg(language, c->objectName())));
                        continue;
                    }
                    // Other labels and buttons need at least their size-hint width, so no text is
                    // cut.
                    if (label || qobject_cast<QAbstractButton*>(c))
                        QVERIFY2(c->width() >= c->sizeHint().width(),
                                 qPrintable(QString("%1 %2").arg(language, c->objectName())));
                }
                const QString caption = s.d->windowTitle();
                QVERIFY(!caption.isEmpty());
            }
        }
    }
};

// Creates the QApplication that the widgets need and runs every private slot of the class.
QTEST_MAIN(UpdateDialogTest)
#include "UpdateDialogTest.moc"
