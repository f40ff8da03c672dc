// The updater window against a simulated converter in this process: the rows,
// bars and figures it shows, the result in the user's language, closing by
// itself after success, staying open after a failure, and the Stop button.
#include "DeviceHandOff.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "boot/Client.h"
#include "device/DeviceThread.h"
#include "shell/MessageTable.h"
#include "ui/TFEthernet_Update.h"
#include "ui/WindowRules.h"
#include "updater/UpdateResult.h"
#include "updater/HandOffReader.h"
#include "updater/Updater.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>


using namespace fabrello;
using namespace std::chrono_literals;

namespace {

// Loads the message table for 'language' from the resources/LANGUAGE folder of the source tree.
// Each check can then compare a control's text with the table entry the window itself uses, by its
// number, instead of with a fixed string.
shell::MessageTable messagesIn(std::string language)
{
    shell::MessageTable t;
    t.Load_Language(std::filesystem::path(FABRELLO_SOURCE_DIR) / "resources/LANGUAGE", language);
    return t;
}

// Firmware and the banks of an empty configuration, in a hand-off for 'ports'.
updater::HandOff handOffFor(const test::TempDir& tmp, device::Ports ports, int option = 0)
{
    return test::Hand_Off_For_Device(tmp, ports, option);
}

// Looks up a control by object name. qFatal ends the whole test process when the control is
// missing, so callers dereference the result without a null check.
template <typename T>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace

class UpdaterWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void successShowsEveryBarFullAndClosesByItself()
    {
        test::TempDir tmp;
        // The simulated converter runs on its own thread with its files under tmp/state. Its bound
        // ports go into the hand-off, so the window talks to it over loopback.
        device::DeviceThread dev(tmp.path() / "state");
        const auto messages = messagesIn("Deutsch");
        ui::TFEthernet_Update w(messages, handOffFor(tmp, dev.Bound_Ports()));
        // A short close delay of 200 ms keeps the final wait for the window to hide well under its
        // 5 s limit.
        w.Set_Close_Delay(200);
        w.show();
        QCOMPARE(w.windowTitle(), QString("Corvane - REVOR Ethernet Update"));
        QCOMPARE(child<QLabel>(w, "L_Device_Value")->text(), QString("127.0.0.1"));
        QCOMPARE(child<QLabel>(w, "L_Device")->text(), QString::fromStdString(messages[960] + ":"));
        auto* grid = child<QTableWidget>(w, "ASG_Operations");
        // One row per operation of the hand-off. The four rows match the four bars PB_Operation_1
        // to PB_Operation_4 that are checked after the run.
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString::fromStdString(messages[961]));
        QCOMPARE(grid->item(0, 0)->text(), QString("SimZRC.sim"));
        QCOMPARE(grid->item(2, 1)->text(), QString("0xA0000"));
        QCOMPARE(grid->item(3, 2)->text(), QString("174"));
        QCOMPARE(grid->item(1, 4)->text(), QString::fromStdString(messages[972])); // waiting
        auto* close = child<QPushButton>(w, "Btn_Close");
        QVERIFY(close->isDefault());

        w.Start();
        // Plain_Text drops the mnemonic marker, so the caption compares with the message text as
        // it stands in the table.
        QCOMPARE(ui::Plain_Text(close->text()), QString::fromStdString(messages[971])); // Stop while it runs
        QTRY_VERIFY_WITH_TIMEOUT(w.Finished(), 30000);
        QCOMPARE(w.Status(), 0);
        // A full bar reads 1000 here, and the total bar and each operation bar must reach it.
        QCOMPARE(child<QProgressBar>(w, "PB_Total")->value(), 1000);
        // Bar names count from 1 while grid rows count from 0, hence r - 1 for the row.
        for (int r = 1; r <= 4; ++r) {
            QCOMPARE(child<QProgressBar>(w, QString("PB_Operation_%1").arg(r).toLatin1())->value(), 1000);
            QCOMPARE(grid->item(r - 1, 4)->text(), QString::fromStdString(messages[980]));
        }
        QVERIFY(child<QLabel>(w, "L_Result")->text().startsWith(QString::fromStdString(messages[982])));
        QCOMPARE(ui::Plain_Text(close->text()), QString::fromStdString(messages[970]));
        // The figure after the slash is the total of the transfer: 49184 + 2048 + 8 + 174 = 51414.
        // Its last term is the 174 shown in the fourth row, third column, above.
        QVERIFY(child<QLabel>(w, "L_Bytes_Value")->text().endsWith(QString(" / %1").arg(49184 + 2048 + 8 + 174)));
        // After success the window hides itself once the close delay has run, and its dialog
        // result is Accepted.
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void failureStaysOpenWithTheReason()
    {
        test::TempDir tmp;
        // Port 0 lets the system choose a free port on 127.0.0.1. That one port fills all three
        // slots of the hand-off, so every request goes to a socket that sends nothing back.
        boot::UdpSocket silent; // bound, never answers
        QVERIFY(silent.Bind({0x7F000001, 0}));
        const uint16_t port = silent.Local().port;
        const auto messages = messagesIn("Italiano");
        const updater::HandOff handOff = handOffFor(tmp, {port, port, port}, 2);
        ui::TFEthernet_Update w(messages, handOff);
        w.Set_Close_Delay(50);
        w.show();
        boot::ClientOptions fast;
        // With a 200 ms silence limit the client gives up quickly, which keeps this run far below
        // the 10 s wait.
        fast.silenceLimit = 200ms;
        w.Start(fast);
        QTRY_VERIFY_WITH_TIMEOUT(w.Finished(), 10000);
        // Status 4 is what a converter that never answers ends with, and the same number is kept
        // in the result file checked below.
        QCOMPARE(w.Status(), 4);
        const QString result = child<QLabel>(w, "L_Result")->text();
        QVERIFY2(result.startsWith(QString::fromStdString(messages[984])), qPrintable(result));
        QVERIFY(result.contains("does not answer"));
        // It failed while connecting: no file was completed, so none waits any more.
        auto* grid = child<QTableWidget>(w, "ASG_Operations");
        for (int r = 0; r < grid->rowCount(); ++r)
            QCOMPARE(grid->item(r, 4)->text(), QString::fromStdString(messages[981]));
        // The configurator learns the result from the banks' folder.
        const auto kept = updater::Read_Update_Result(*updater::Result_Folder(handOff));
        // Result_Folder is dereferenced without a check, so the hand-off built above must yield a
        // folder; Read_Update_Result reads what the window wrote there.
        QVERIFY(kept);
        QVERIFY(kept->Outcome == updater::UpdateEnd::Failed);
        QVERIFY2(kept->Reason.find("does not answer") != std::string::npos, kept->Reason.c_str());
        QCOMPARE(kept->Exit_Status, 4);
        QCOMPARE(kept->Bytes, uint64_t(0));
        // 300 ms is well past the 50 ms close delay, so a window still visible shows that a
        // failure does not close it.
        QTest::qWait(300);
        QVERIFY(w.isVisible());
        // Escape still closes the window, and it hides at once.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void stopEndsTheTransferAndKeepsTheWindow()
    {
        test::TempDir tmp;
        device::Faults slow;
        // Each reply of the simulated converter is delayed by 30 ms, so the transfer is still
        // running when Stop is clicked below.
        slow.delayMs = 30;
        device::DeviceThread dev(tmp.path() / "state", slow);
        const auto messages = messagesIn("English");
        const updater::HandOff handOff = handOffFor(tmp, dev.Bound_Ports());
        ui::TFEthernet_Update w(messages, handOff);
        w.show();
        w.Start();
        // Waiting for the first progress makes sure the click lands during the transfer, while the
        // button stands for Stop.
        QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>(w, "PB_Total")->value() > 0, 20000);
        QTest::mouseClick(child<QPushButton>(w, "Btn_Close"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.Finished(), 10000);
        // Status 7 marks a stop by the user, and the result file records the Stopped outcome.
        QCOMPARE(w.Status(), 7);
        // Said once: the headline is the whole story of a stop.
        QCOMPARE(child<QLabel>(w, "L_Result")->text(), QString::fromStdString(messages[987]));
        auto* grid = child<QTableWidget>(w, "ASG_Operations");
        QCOMPARE(grid->item(grid->rowCount() - 1, 4)->text(), QString::fromStdString(messages[981]));
        const auto kept = updater::Read_Update_Result(*updater::Result_Folder(handOff));
        QVERIFY(kept);
        QVERIFY(kept->Outcome == updater::UpdateEnd::Stopped);
        QVERIFY(w.isVisible());
        // The file of the stopped transfer must not be left in the converter's state folder.
        QVERIFY(!std::filesystem::exists(tmp.path() / "state/SimZRC.sim"));
    }

    void refusedHandOffIsShownAndNothingStarts()
    {
        const auto messages = messagesIn("English");
        // The window gets no hand-off, only the reason it was refused. Start must then end with
        // status 3 and show no operation rows.
        ui::TFEthernet_Update w(messages, std::nullopt, "Boot_Port: the element is missing");
        w.show();
        w.Start();
        // This is checked right after Start with no wait, so the refusal is settled within the
        // call.
        QVERIFY(w.Finished());
        QCOMPARE(w.Status(), 3);
        QCOMPARE(child<QLabel>(w, "L_Result")->text(),
                 QString::fromStdString(messages[983] + "\nBoot_Port: the element is missing"));
        QCOMPARE(child<QTableWidget>(w, "ASG_Operations")->rowCount(), 0);
    }

    void everyTextFitsInEveryLanguage()
    {
        test::TempDir tmp;
        for (const char* language : {"English", "Deutsch", "Italiano"}) {
            const auto messages = messagesIn(language);
            // Before, during (Stop) and after a transfer that fails at once.
            ui::TFEthernet_Update w(messages, handOffFor(tmp, {1, 1, 1}));
            // Ports 1, 1, 1 are used for every language, and the three windows share one tmp
            // folder.
            w.show();
            QVERIFY(test::Cut_Texts(&w).empty());
            boot::ClientOptions fast;
            fast.silenceLimit = 100ms;
            // A 100 ms silence limit ends the failing transfer quickly. Texts are checked while it
            // runs, when the button reads Stop.
            w.Start(fast);
            QVERIFY(test::Cut_Texts(&w).empty());
            QTRY_VERIFY_WITH_TIMEOUT(w.Finished(), 10000);
            // The first cut text fails the test, named together with its language.
            for (const auto& cut : test::Cut_Texts(&w))
                QFAIL(qPrintable(QString::fromStdString(cut) + " in " + language));
        }
    }
};

QTEST_MAIN(UpdaterWindowTest)
#include "UpdaterWindowTest.moc"
