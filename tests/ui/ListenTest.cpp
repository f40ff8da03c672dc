// Listening in Step 3: the telegram source page of the options, learning
// devices from a pseudo-terminal pair (socat) standing in for a USB gateway
// and from replay files, the highlighting of known senders, and the telegram
// monitor with its filter, pause, clear and saved replay files.
#include "UiTestSupport.h"

#include "enocean/EnOceanFile.h"
#include "esp3/Erp1.h"
#include "esp3/ReplayFile.h"
#include "listen/Converter.h"
#include "listen/Listener.h"
#include "listen/TelegramLog.h"
#include "ui/EnOceanListening.h"
#include "ui/TFEnOcean_SetAccess2.h"
#include "ui/TFSoftOptions.h"
#include "ui/TFTelegram_Monitor.h"
#include "ui/TelegramListener.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

using namespace fabrello;
using namespace fabrello::test;

namespace {

// Builds a whole ESP3 frame around one ERP1 telegram from its parts, so the listener gets the same
// bytes a gateway would send. The status defaults to 0 and the signal strength to -60 dBm.
std::vector<uint8_t> frame(uint8_t rorg, std::vector<uint8_t> data, uint32_t sender, uint8_t status = 0, int dbm = -60)
{
    esp3::Erp1Parts p;
    p.Rorg = rorg;
    p.Data = std::move(data);
    p.Sender = sender;
    p.Status = status;
    p.Dbm = dbm;
    return esp3::Erp1_Frame(p);
}

// Packs a 4BS teach-in data field. For func below 64, func fills the top six bits of byte 0. The
// seven-bit type is split, two bits into byte 0 and five into byte 1. The manufacturer's top three
// bits end byte 1 and its low eight fill byte 2. Byte 3 is always 0x80. For func 0x02, type 0x05
// and manufacturer 0x7FF this gives 08 2F FF 80.
std::vector<uint8_t> teachIn4bs(uint8_t func, uint8_t type, uint16_t manufacturer)
{
    return {uint8_t(func << 2 | type >> 5), uint8_t((type & 0x1F) << 3 | manufacturer >> 8),
            uint8_t(manufacturer & 0xFF), 0x80};
}

// Runs 'action' on the modal dialog named 'name' once it is up (polled, since
// learning opens its dialogs from the event loop). The action must end it.
void When_Modal(const QString& name, std::function<void(QDialog*)> action, int triesLeft = 500)
{
    // Each try waits 10 ms. If the active modal dialog is not the named one, it schedules the next
    // try with one try fewer. The default of 500 tries ends after roughly five seconds with a
    // warning rather than a failed check.
    QTimer::singleShot(10, [=] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != name) {
            if (triesLeft > 0)
                When_Modal(name, action, triesLeft - 1);
            else
                qWarning("no modal dialog %s appeared", qPrintable(name));
            return;
        }
        // The dialog pointer is checked to be the named one just above, so the action always gets
        // the dialog it was written for.
        action(d);
        // A dialog still showing after the action is rejected. So a handler that returned early,
        // such as a chooser without the wanted entry, cannot leave its modal loop blocking the
        // test.
        if (d->isVisible())
            d->done(QDialog::Rejected);
    });
}

// A pseudo-terminal pair: the program opens Port(), the test writes to Peer().
// The socat process is this test's own and is ended by its pid.
class PtyPair {
public:
    PtyPair()
    {
        // Both ends are raw with echo off, so frames written to one end reach the program
        // unchanged. The two device paths are read from socat's standard error below.
        m_socat.start("socat", {"-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"});
        // If socat does not start within five seconds, m_ports stays empty and Ok() is false,
        // which the gateway test turns into a skip.
        if (!m_socat.waitForStarted(5000))
            return;
        QByteArray err;
        const QRegularExpression pty("PTY is (\\S+)");
        // Standard error is gathered for up to 100 waits of 100 ms each. The whole buffer is
        // parsed again each round and m_ports is rebuilt, because a path line may arrive split
        // across reads and reparsing must not add a path twice.
        for (int i = 0; i < 100 && m_ports.size() < 2; ++i) {
            m_socat.waitForReadyRead(100);
            err += m_socat.readAllStandardError();
            m_ports.clear();
            for (auto it = pty.globalMatch(QString::fromLatin1(err)); it.hasNext();)
                m_ports << it.next().captured(1);
        }
    }
    ~PtyPair()
    {
        // The peer descriptor is closed before socat is killed, and the wait for its end is
        // bounded to three seconds.
        if (m_peer >= 0)
            ::close(m_peer);
        m_socat.kill(); // the process started above, by its pid
        m_socat.waitForFinished(3000);
    }
    // Exactly two paths mean both ends were found. Port() hands the first to the program, and
    // Write opens the second.
    bool Ok() const { return m_ports.size() == 2; }
    QString Port() const { return m_ports.value(0); }
    void Write(const std::vector<uint8_t>& bytes)
    {
        // The peer end is opened on the first Write and kept for the following ones. It is
        // write-only and uses O_NOCTTY so the terminal does not become the test's controlling
        // terminal.
        if (m_peer < 0)
            m_peer = ::open(m_ports.value(1).toLocal8Bit().constData(), O_WRONLY | O_NOCTTY);
        QVERIFY(m_peer >= 0);
        // The whole piece must go out in one write call; a short write fails the comparison.
        QCOMPARE(::write(m_peer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

private:
    QProcess m_socat;
    QStringList m_ports;
    // -1 until the first Write opens the second path.
    int m_peer = -1;
};

// The demo configuration active in a program folder with the shipped catalogue.
struct Step3 {
    // f owns the program folder and the started main window; ed is the EnOcean editor taken from
    // it.
    UiFixture f;
    ui::TFEnOcean_SetAccess2* ed = nullptr;

    // The demo configuration and the settings naming "Demo" are written before Start, so the
    // program starts with that configuration active and its editor can be fetched afterwards.
    Step3()
    {
        f.Add_Demo();
        Write_Settings(f.dir(), "Demo");
        f.Start();
        ed = f.main().EnOcean_Dialog();
    }
    ~Step3()
    {
        if (ed)
            ed->reject();
    }
    std::filesystem::path file() const { return f.projects() / "Demo" / "EnOcean.xml"; }
    void Replay(const std::string& text)
    {
        Write_All(f.dir() / "heard.txt", text);
        f.ctx.settings().telegram_source = "replay";
        f.ctx.settings().replay_file = (f.dir() / "heard.txt").string();
    }
    void Open()
    {
        ed->FormShow();
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed));
    }
    ui::EnOceanListening& listening() { return ed->Listening(); }
    QListWidget* list() { return ed->findChild<QListWidget*>("LB_ID_Devices_List"); }
    // Device IDs in the order of the editor's device list; the list widget's rows are checked
    // against this same order.
    std::vector<std::string> ids()
    {
        std::vector<std::string> out;
        for (const auto& d : ed->Editor().DevList)
            out.push_back(d->FId);
        return out;
    }
};

std::string replayOf(const std::vector<std::pair<uint64_t, std::vector<uint8_t>>>& lines)
{
    std::string out;
    for (const auto& [t, bytes] : lines)
        out += esp3::Replay_Line(bytes, t) + "\n";
    return out;
}

// What the learning dialogs showed, and the answers given.
struct LearnTrace {
    // Every entry the chooser listed, in its order.
    QStringList candidates;     // in the EEP chooser
    QString id;                 // in the device dialog
    // Stays empty when the variable dialog has no chosen type.
    QString eep;                // chosen in the variable dialog: "A5-02-05"
    // Set last in the chain, so waiting on it means every dialog was answered.
    bool variableShown = false;
};

// Answers the chooser (picking 'pick'), the device dialog (OK) and the
// variable dialog (Cancel), recording what they showed.
void Answer_Learning(Step3& s, LearnTrace& trace, const QString& pick)
{
    // The device handler registers the variable-dialog handler before it clicks OK. OK opens that
    // dialog modally, so the polling timer must already be pending when its loop runs.
    auto device = [&s, &trace] {
        When_Modal("TFEnOcean_Device", [&s, &trace](QDialog* d) {
            trace.id = d->findChild<QLineEdit*>("E_DevEnOcean_ID")->text();
            When_Modal("TFEnOcean_Variable", [&s, &trace](QDialog* v) {
                const auto& form = s.ed->Editor().Variable_Form;
                // The rorg, func and type numbers are printed as two-digit upper-case hex. For
                // example, 0xA5, 2 and 5 give "A5-02-05".
                if (const auto* t = form.Chosen_Type())
                    trace.eep = QString::asprintf("%02X-%02X-%02X", unsigned(form.Chosen_Rorg()->FNumber),
                                                  unsigned(form.Chosen_Func()->FNumber), unsigned(t->FNumber));
                trace.variableShown = true;
                Click(v, "Btn_Cancel");
            });
            Click(d, "Btn_OK");
        });
    };
    // An empty pick means the telegram announces its EEP. No chooser appears, and the device
    // dialog is the first to answer.
    if (pick.isEmpty()) {
        device();
        return;
    }
    // The chooser handler copies every candidate, selects the exact match and registers the device
    // handler before OK, for the same reason as above. Without a match it returns, When_Modal
    // rejects the chooser, and variableShown never turns true.
    When_Modal("TFLearn_Eep", [&trace, pick, device](QDialog* c) {
        auto* list = c->findChild<QListWidget*>("LB_Learn_Eeps");
        for (int i = 0; i < list->count(); ++i)
            trace.candidates << list->item(i)->text();
        const auto found = list->findItems(pick, Qt::MatchExactly);
        if (found.isEmpty())
            return;
        list->setCurrentItem(found.first());
        device();
        Click(c, "Btn_OK");
    });
}

// Each slot drives the real options, editor or monitor dialog of a started program folder and
// checks what it shows, stores or writes.
class ListenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void optionsKeepTheTelegramSource();
    void learnFromAGatewayProposesIdAndEepForEachKind();
    void learnFromAReplayHighlightsKnownDevicesAndWritesNothing();
    void sourceProblemsAreToldAndLearningStaysOff();
    void monitorShowsDecodedRowsFiltersPausesAndSavesAReplay();
    void monitorKeepsAFixedNumberOfRows();
    void monitorHeadersShowWholeInEveryLanguage();
};

void ListenTest::optionsKeepTheTelegramSource()
{
    // The options dialog is filled with FormShow and never shown; its widgets are checked and
    // edited directly.
    UiFixture f;
    f.Start();
    auto* o = f.main().Options_Dialog();
    QVERIFY(o);
    o->FormShow();
    auto* tabs = o->findChild<QTabWidget*>("PC_Options");
    // The telegram source page carries the tab title "EnOcean".
    QCOMPARE(tabs->tabText(tabs->indexOf(o->findChild<QWidget*>("TS_Telegram_Source"))), QString("EnOcean"));
    // Serial is the starting choice, and the host field stays disabled until Network is chosen;
    // Network in turn disables the port list.
    QVERIFY(o->findChild<QRadioButton*>("RB_Source_Serial")->isChecked());
    QVERIFY(!o->findChild<QLineEdit*>("E_Source_Host")->isEnabled());
    o->findChild<QRadioButton*>("RB_Source_Network")->setChecked(true);
    QVERIFY(o->findChild<QLineEdit*>("E_Source_Host")->isEnabled());
    QVERIFY(!o->findChild<QComboBox*>("CB_Serial_Port")->isEnabled());
    o->findChild<QLineEdit*>("E_Source_Host")->setText(" 127.0.0.1 ");
    o->findChild<QLineEdit*>("E_Source_Port")->setText("2000");
    o->findChild<QComboBox*>("CB_Serial_Port")->setEditText("/dev/ttyUSB0 - EnOcean USB 300");
    // The replay file is typed, or chosen with Browse (which starts in the
    // folder of the name typed); a cancelled choice keeps what was there.
    auto* replay = o->findChild<QLineEdit*>("E_Replay_File");
    auto* browse = o->findChild<QPushButton*>("Btn_Replay_Browse");
    QVERIFY(!browse->isEnabled());
    o->findChild<QRadioButton*>("RB_Source_Replay")->setChecked(true);
    QVERIFY(browse->isEnabled());
    replay->setText("/tmp/a.txt");
    // The file chooser gives these answers in turn. The first is a cancel, which keeps
    // "/tmp/a.txt"; the second picks "/tmp/b.txt". opened counts both calls.
    f.files.openNames = {std::nullopt, std::string("/tmp/b.txt")};
    browse->click();
    QCOMPARE(replay->text(), QString("/tmp/a.txt"));
    browse->click();
    QCOMPARE(replay->text(), QString("/tmp/b.txt"));
    QCOMPARE(f.files.opened, 2);
    replay->setText("/tmp/a.txt");
    // Network is chosen at OK, yet the replay file typed before is stored too: each source field
    // is saved whatever the source.
    o->findChild<QRadioButton*>("RB_Source_Network")->setChecked(true);
    o->Btn_OKClick();
    const auto& s = f.ctx.settings();
    QCOMPARE(s.telegram_source, std::string("network"));
    QCOMPARE(s.network_host, std::string("127.0.0.1"));
    QCOMPARE(s.network_port, std::string("2000"));
    QCOMPARE(s.serial_port, std::string("/dev/ttyUSB0"));
    QCOMPARE(s.replay_file, std::string("/tmp/a.txt"));
    // Shown again as stored.
    o->FormShow();
    // FormShow reloads from the settings, so the radio button and port text show the stored
    // values.
    QVERIFY(o->findChild<QRadioButton*>("RB_Source_Network")->isChecked());
    QCOMPARE(o->findChild<QComboBox*>("CB_Serial_Port")->currentText(), QString("/dev/ttyUSB0"));
}

void ListenTest::learnFromAGatewayProposesIdAndEepForEachKind()
{
    // The program reads the first end of the pair while the test writes frames on the second.
    PtyPair pty;
    if (!pty.Ok())
        QSKIP("socat could not make a pseudo-terminal pair");
    Step3 s;
    // The settings are set before the editor opens and Learn is clicked.
    s.f.ctx.settings().telegram_source = "serial";
    s.f.ctx.settings().serial_port = pty.Port().toStdString();
    s.Open();
    Click(s.ed, "Btn_Learn");
    QVERIFY(s.listening().Learning());

    // chooser false means the teach-in announces its EEP, so the device dialog follows directly.
    // chooser true means the EEP is offered in the chooser and picked by its text.
    const struct {
        const char* kind;
        std::vector<uint8_t> frame;
        QString id, eep;
        bool chooser; // the EEP is offered, not announced
    } cases[] = {
        {"4BS teach-in", frame(0xA5, teachIn4bs(0x02, 0x05, 0x7FF), 0x01020304), "0x01020304", "A5-02-05", false},
        {"UTE teach-in", frame(0xD4, {0xA0, 0x01, 0x46, 0x00, 0x01, 0x01, 0xD2}, 0x0A0B0C0D), "0x0A0B0C0D", "D2-01-01",
         false},
        {"RPS rocker", frame(0xF6, {0x30}, 0xFEEDBEEF, 0x30), "0xFEEDBEEF", "F6-02-01", true},
        {"1BS contact", frame(0xD5, {0x09}, 0x00ABCDEF), "0x00ABCDEF", "D5-00-01", true},
    };
    // Starts at the demo's device count and grows by one with each case.
    size_t devices = s.ids().size();
    for (const auto& c : cases) {
        qInfo("%s", c.kind);
        LearnTrace trace;
        // The handlers are registered before any byte is written, because the dialogs open as soon
        // as the telegram is read.
        Answer_Learning(s, trace, c.chooser ? c.eep : QString());
        // Split in two writes: the reader joins the pieces.
        const auto half = c.frame.size() / 2;
        // half is the size divided by two, rounded down. The 20 ms pause lets the first piece
        // arrive on its own.
        pty.Write({c.frame.begin(), c.frame.begin() + long(half)});
        QTest::qWait(20);
        pty.Write({c.frame.begin() + long(half), c.frame.end()});
        // Up to ten seconds for the whole chain of dialogs to be answered.
        QTRY_VERIFY_WITH_TIMEOUT(trace.variableShown, 10000);
        QCOMPARE(trace.id, c.id);
        QCOMPARE(trace.eep, c.eep);
        if (c.chooser)
            QVERIFY(trace.candidates.contains(c.eep));
        // The device stays although the variable dialog was cancelled, and is chosen.
        QCOMPARE(s.ids().size(), ++devices);
        QCOMPARE(s.ids().back(), c.id.toStdString());
        // The new device's row, the last one, is selected.
        QCOMPARE(s.list()->currentRow(), int(devices - 1));
    }
    // The learnt sender is known now: its next telegram only highlights it.
    s.list()->setCurrentRow(0);
    pty.Write(frame(0xF6, {0x30}, 0xFEEDBEEF, 0x30));
    // The demo's three devices hold rows 0 to 2 and the four cases follow in rows 3 to 6. The
    // rocker, the third case, is therefore row 2 + 3 = 5, and no device is added.
    QTRY_COMPARE(s.list()->currentRow(), 2 + 3);
    QCOMPARE(s.ids().size(), devices);
    // The editor closes: listening stops.
    s.ed->reject();
    // Rejecting the editor ends both learning and the listener.
    QVERIFY(!s.listening().Learning());
    QVERIFY(!s.listening().Listener().Listening());
}

void ListenTest::learnFromAReplayHighlightsKnownDevicesAndWritesNothing()
{
    Step3 s;
    // The configuration file and the sorted list of every path under the projects folder are taken
    // before learning. Sorting keeps the comparison independent of directory order.
    const std::string before = Read_All(s.file());
    auto files = [&s] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(s.f.projects()))
            out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto filesBefore = files();
    // The demo's rocker (device 2), then a new sensor teaching in, and a neighbour's 4BS data telegram.
    s.Replay(replayOf({{0, frame(0xF6, {0x30}, 0xFEF1A2B3, 0x30)},
                       {300, frame(0xA5, {0, 0, 0x55, 0x08}, 0x0BADBEEF)},
                       {600, frame(0xA5, teachIn4bs(0x07, 0x01, 0x00B), 0x11223344)}}));
    // Opening first, then registering the handlers, then clicking Learn: replay starts at once, so
    // the handlers must already be pending.
    s.Open();
    LearnTrace trace;
    // An empty pick is used because the 4BS teach-in announces A5-07-01, so no chooser is
    // expected.
    Answer_Learning(s, trace, {});
    Click(s.ed, "Btn_Learn");
    // The demo rocker plays first, at time 0. Being known, it only selects its row, 1.
    QTRY_COMPARE(s.list()->currentRow(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(trace.variableShown, 10000);
    QCOMPARE(trace.id, QString("0x11223344"));
    QCOMPARE(trace.eep, QString("A5-07-01"));
    // The data telegram from 0x0BADBEEF adds no device; only the teach-in sender follows the
    // demo's three.
    QCOMPARE(s.ids(), (std::vector<std::string>{"0x0182B1C4", "0xFEF1A2B3", "0x05A1C3D7", "0x11223344"}));
    // The replay ended: learning stops and says so.
    QTRY_VERIFY(!s.listening().Learning());
    // The last message shown is the end-of-replay note.
    QVERIFY(!s.f.prompter.shown.empty());
    QVERIFY(s.f.prompter.shown.back().text.find("has been played to its end") != std::string::npos);
    // Cancel: nothing heard or learnt reached the configuration's files.
    Click(s.ed, "Btn_Cancel");
    // Both the file's content and the path list must match the snapshots taken before learning.
    QCOMPARE(Read_All(s.file()), before);
    QCOMPARE(files(), filesBefore);
}

void ListenTest::sourceProblemsAreToldAndLearningStaysOff()
{
    Step3 s;
    s.Open();
    // Each case sets all five source fields, so a value left from an earlier case cannot hide the
    // problem being checked.
    const struct {
        const char* source;
        std::string serial, host, port, replay;
        std::string shown; // part of the text shown
    } cases[] = {
        {"serial", "", "", "", "", "No serial port is chosen"},
        {"serial", (s.f.dir() / "no-such-port").string(), "", "", "", "cannot be opened"},
        {"network", "", "", "2000", "", "No host is given"},
        {"network", "", "127.0.0.1", "70000", "", "must be a number from 1 to 65535"},
        {"replay", "", "", "", "", "No replay file is chosen"},
        {"replay", "", "", "", (s.f.dir() / "missing.txt").string(), "cannot be read"},
    };
    for (const auto& c : cases) {
        auto& st = s.f.ctx.settings();
        st.telegram_source = c.source;
        st.serial_port = c.serial;
        st.network_host = c.host;
        st.network_port = c.port;
        st.replay_file = c.replay;
        // Cleared before each click so that exactly one message per refusal is counted.
        s.f.prompter.shown.clear();
        Click(s.ed, "Btn_Learn");
        QVERIFY2(!s.listening().Learning(), c.shown.c_str());
        // The Learn button must be unchecked again after the refusal.
        QVERIFY(!s.ed->findChild<QPushButton*>("Btn_Learn")->isChecked());
        QCOMPARE(s.f.prompter.shown.size(), size_t(1));
        // The message text is printed when it lacks the expected part.
        QVERIFY2(s.f.prompter.shown[0].text.find(c.shown) != std::string::npos, s.f.prompter.shown[0].text.c_str());
    }
    // A replay file with a broken line names the line.
    s.Replay("55 00 0\n");
    s.f.prompter.shown.clear();
    Click(s.ed, "Btn_Monitor");
    QVERIFY(!s.listening().Monitor().isVisible());
    QCOMPARE(s.f.prompter.shown.size(), size_t(1));
    QVERIFY2(s.f.prompter.shown[0].text.find("line 1") != std::string::npos, s.f.prompter.shown[0].text.c_str());
}

void ListenTest::monitorShowsDecodedRowsFiltersPausesAndSavesAReplay()
{
    Step3 s;
    // Four telegrams 10 ms apart: a known sensor with status 1 at -45 dBm, the demo rocker at -70
    // dBm, an unknown sender, and the first sensor again with third data byte 0xFF.
    s.Replay(replayOf({{0, frame(0xA5, {0x00, 0x00, 0x55, 0x08}, 0x0182B1C4, 0x01, -45)},
                       {10, frame(0xF6, {0x30}, 0xFEF1A2B3, 0x30, -70)},
                       {20, frame(0xA5, {0x00, 0x00, 0x00, 0x08}, 0x0BADBEEF)},
                       {30, frame(0xA5, {0x00, 0x00, 0xFF, 0x08}, 0x0182B1C4)}}));
    s.Open();
    Click(s.ed, "Btn_Monitor");
    auto& mon = s.listening().Monitor();
    QVERIFY(mon.isVisible());
    // The log is polled until all four rows arrived. Refresh then puts them in the table before
    // Shown_Rows is read.
    QTRY_COMPARE(mon.Log().Size(), size_t(4));
    mon.Refresh();
    auto rows = mon.Shown_Rows();
    QCOMPARE(rows.size(), size_t(4));
    const auto start = s.listening().Listener().Start_Time();
    const QStringList first = ui::Monitor_Row_Texts(s.f.shell.messages, *rows[0], start);
    // mid(1, 7) skips the first column and checks the next seven: ID, device, dBm, status, RORG,
    // EEP with its case, and state.
    QCOMPARE(first.mid(1, 7), (QStringList{"0x0182B1C4", "known (1)", "-45", "1", "A5", "A5-02-05, case 1", "decoded"}));
    // The third data byte 0x55 is the raw value 85, shown with its converted temperature and its
    // bit position.
    QCOMPARE(first[8], QString::fromUtf8("Temperature = 85 \xE2\x86\x92 26.7 \xC2\xB0""C [byte 10 bit 0, 8 bits]"));
    const QStringList unknown = ui::Monitor_Row_Texts(s.f.shell.messages, *rows[2], start);
    QCOMPARE(unknown[2], QString("unknown"));
    // For an unknown sender the device column says "unknown", and the EEP column lists fitting A5
    // profiles.
    QVERIFY2(unknown[7].startsWith("unknown sender; fits A5-"), qPrintable(unknown[7]));

    // The filter keeps the senders whose ID holds the text.
    mon.findChild<QLineEdit*>("E_Sender_Filter")->setText("b1c4");
    // "b1c4" matches 0x0182B1C4 although the case differs, so rows one and four stay. rows[1] is
    // the later one, with raw value 0xFF.
    rows = mon.Shown_Rows();
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[1]->Variables[0].Raw, uint64_t(0xFF));

    // Saved: the rows shown, as a replay file; an existing file is overwritten only after a Yes.
    const auto saved = s.f.dir() / "saved.txt";
    Write_All(saved, "keep me");
    // The save dialog answers with saved.txt. The No answer to the overwrite question keeps "keep
    // me" in place.
    s.f.files.names = {saved.string()};
    s.f.prompter.answers = {Answer::No};
    Click(&mon, "Btn_Save");
    QCOMPARE(Read_All(saved), std::string("keep me"));
    QVERIFY(s.f.prompter.shown.back().text.find("exists already") != std::string::npos);
    // The overwrite question has No as its default.
    QVERIFY(s.f.prompter.shown.back().defaultNo);
    s.f.files.names = {saved.string()};
    s.f.prompter.answers = {Answer::Yes};
    Click(&mon, "Btn_Save");
    const std::string text = Read_All(saved);
    QVERIFY2(text.rfind("# Telegrams heard from ", 0) == 0, text.c_str());

    // The file decodes to the very rows shown.
    listen::Listener back(listen::Compile_Devices(s.ed->Editor().DevList, s.f.main().Catalog()), s.f.main().Catalog());
    std::vector<listen::TelegramRow> again;
    for (const auto& line : esp3::Read_Replay(text).Lines)
        back.Feed(line.Bytes, *line.Time_Ms, [&](listen::TelegramRow&& r) { again.push_back(std::move(r)); });
    QCOMPARE(again.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(again[i].Frame, rows[i]->Frame);
        // Saved times are relative to the first shown row, so each row's time minus row 0's time
        // must come back.
        QCOMPARE(again[i].Time_Ms, rows[i]->Time_Ms - rows[0]->Time_Ms);
        // Texts are compared from the second column on, since the first depends on the times.
        QCOMPARE(ui::Monitor_Row_Texts(s.f.shell.messages, again[i], start).mid(1),
                 ui::Monitor_Row_Texts(s.f.shell.messages, *rows[i], start).mid(1));
    }

    // Pause keeps new telegrams out; Clear empties the table.
    Click(&mon, "Btn_Pause");
    s.Replay(replayOf({{0, frame(0xF6, {0x10}, 0xFEF1A2B3, 0x30)}}));
    mon.reject();
    QVERIFY(!s.listening().Listener().Listening());
    Click(s.ed, "Btn_Monitor");
    // 200 ms gives the new replay time to deliver its telegram; paused, the log still holds the
    // four rows from before.
    QTest::qWait(200);
    QCOMPARE(mon.Log().Size(), size_t(4));
    // Pause is clicked again before Clear, which empties both the log and the table.
    Click(&mon, "Btn_Pause");
    Click(&mon, "Btn_Clear");
    QCOMPARE(mon.Log().Size(), size_t(0));
    QCOMPARE(mon.Shown_Rows().size(), size_t(0));
    // Closing the editor closes the monitor and the source.
    s.ed->reject();
    QVERIFY(!mon.isVisible());
    QVERIFY(!s.listening().Listener().Listening());
}

void ListenTest::monitorKeepsAFixedNumberOfRows()
{
    Step3 s;
    std::string text;
    const auto f = frame(0xA5, {0x00, 0x00, 0x55, 0x08}, 0x0182B1C4);
    // Writes 250 lines more than Rows_Kept, all the same frame with Replay_Line's default time.
    // The log must keep Rows_Kept rows and count the 250 above that as dropped.
    for (size_t i = 0; i < ui::TFTelegram_Monitor::Rows_Kept + 250; ++i)
        text += esp3::Replay_Line(f) + "\n";
    s.Replay(text);
    s.Open();
    Click(s.ed, "Btn_Monitor");
    auto& mon = s.listening().Monitor();
    QTRY_COMPARE(mon.Log().Dropped(), uint64_t(250));
    QCOMPARE(mon.Log().Size(), ui::TFTelegram_Monitor::Rows_Kept);
    mon.Refresh();
    // After Refresh the table shows as many rows as the log keeps.
    QCOMPARE(mon.Shown_Rows().size(), ui::TFTelegram_Monitor::Rows_Kept);
}

} // namespace

void ListenTest::monitorHeadersShowWholeInEveryLanguage()
{
    Step3 s;
    s.Replay(replayOf({{0, frame(0xA5, {0x00, 0x00, 0x55, 0x08}, 0x0182B1C4)}}));
    s.Open();
    Click(s.ed, "Btn_Monitor");
    auto& mon = s.listening().Monitor();
    auto* table = mon.findChild<QTableView*>("TV_Telegrams");
    for (const char* name : {"English", "Deutsch", "Italiano"}) {
        std::string language = name;
        // Loading a language and calling Change_Language retranslates the open monitor.
        // processEvents lets the header lay out again before it is measured.
        s.f.shell.messages.Load_Language(s.f.shell.workspace.Language_Dir, language);
        s.f.main().Change_Language();
        QApplication::processEvents();
        QHeaderView* header = table->horizontalHeader();
        const QFontMetrics fm(header->font());
        for (int c = 0; c < header->count(); ++c) {
            const QString text = table->model()->headerData(c, Qt::Horizontal).toString();
            // Each header text must fit the width of its section in the header's font; the failure
            // text names the language, the text and both widths.
            QVERIFY2(fm.horizontalAdvance(text) <= header->sectionSize(c),
                     qPrintable(QString("%1: %2 needs %3, has %4")
                                    .arg(name, text)
                                    .arg(fm.horizontalAdvance(text))
                                    .arg(header->sectionSize(c))));
            // The tooltip of each header is the same full text.
            QCOMPARE(table->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(), text);
        }
        // An empty first header would pass the width check trivially, so its text must not be
        // empty.
        QVERIFY(table->model()->headerData(0, Qt::Horizontal).toString() != QString());
    }
}

QTEST_MAIN(ListenTest)
#include "ListenTest.moc"
