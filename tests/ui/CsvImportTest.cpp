// The CSV entries of Step 3 and Step 4: export with the program's overwrite
// question, import through the preview, where the user accepts all or
// nothing, driven by objectName with the file dialogs and boxes scripted.
#include "UiTestSupport.h"

#include "enocean/DeviceCsv.h"
#include "mqtt/TopicCsv.h"
#include "mqtt/TopicTables.h"
#include "ui/TFCsv_Import.h"
#include "ui/TFEnOcean_SetAccess2.h"
#include "ui/TFMQTT_Set_Topic.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace fabrello;
using namespace fabrello::test;

namespace {

// Header row of a topic CSV, ending in CRLF like every data row the tests append to it; the round
// trip in the first test compares against Topics_Csv, so this column order must match what that
// function writes.
const std::string kTopicHeader = "Table,Topic,Retained,QoS,DataType,Dimension,Position,IPAddress,Port,EthType,"
                                 "InputTemplate,Template,OnChange,OnCMD,OnTimer,Time,Mnemonic\r\n";

// Fixture for the topic dialog: creates project folder P, writes settings naming P, starts the
// program and shows the dialog without blocking. A window that is never exposed only logs a
// warning, so the test still runs and fails later on what it checks.
struct Step4 {
    UiFixture f;
    ui::TFMQTT_Set_Topic* d = nullptr;

    Step4()
    {
        std::filesystem::create_directories(f.projects() / "P");
        Write_Settings(f.dir(), "P");
        f.Start();
        d = f.main().MQTT_Set_Topic_Dialog();
        d->FormShow();
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            qWarning("the topic dialog was not shown");
    }
    // The fixture only hides the dialog; it does not close or delete it.
    ~Step4() { d->hide(); }
};

// What the preview showed.
struct Seen {
    int rows = 0;
    // Text of column 1 of each preview row in row order, such as Add, Replace or Refused.
    QStringList actions;
    QString summary;
    // Whether the preview's Btn_OK, the import button, can be pressed.
    bool importEnabled = false;
};

// Reads the preview by objectName. It is called inside an On_Next_Modal handler before that
// handler clicks OK or Cancel, so it sees the dialog while it is open. Each named child and each
// item in column 1 must exist, since the pointers are used unchecked.
Seen look(QDialog* dlg)
{
    Seen s;
    auto* table = dlg->findChild<QTableWidget*>("ASG_Preview");
    s.rows = table->rowCount();
    for (int r = 0; r < s.rows; ++r)
        s.actions << table->item(r, 1)->text();
    s.summary = dlg->findChild<QLabel*>("L_Summary")->text();
    s.importEnabled = dlg->findChild<QPushButton*>("Btn_OK")->isEnabled();
    return s;
}

} // namespace

class CsvImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void topicImportIsShownFirstAndCancelChangesNothing()
    {
        Step4 s;
        const auto csv = s.f.dir() / "topics.csv";
        Write_All(csv, kTopicHeader + "Publish,a/b,N,1,Int,2,10,,,,,$VALUE$,Y,N,N,,first\r\n"
                                      "Subscribe,c/d,,0,Float,4,20,,,,,$VALUE$,,,,,second\r\n");

        Seen seen;
        // The scripted open dialog returns this name, and each import consumes one, so it is
        // pushed again before the second import.
        s.f.files.openNames.push_back(csv.string());
        // The handler must be registered before the click that opens the preview, since it runs on
        // the next modal dialog.
        On_Next_Modal([&](QDialog* dlg) {
            seen = look(dlg);
            Click(dlg, "Btn_Cancel");
        });
        Click(s.d, "Btn_Import_Topics");
        QCOMPARE(seen.rows, 2);
        QCOMPARE(seen.actions, (QStringList{"Add", "Add"}));
        QCOMPARE(seen.summary, QString("2 to add, 0 to replace, 0 refused"));
        QVERIFY(seen.importEnabled);
        QCOMPARE(mqtt::Used_Topic_Rows(s.d->Editor.tables.pub), 0);

        s.f.files.openNames.push_back(csv.string());
        On_Next_Modal([&](QDialog* dlg) { Click(dlg, "Btn_OK"); });
        Click(s.d, "Btn_Import_Topics");
        QCOMPARE(s.d->Editor.tables.pub.cell(1, mqtt::pub::Topic), std::string("a/b"));
        QCOMPARE(s.d->Editor.tables.sub.cell(1, mqtt::sub::Mnemonic), std::string("second"));
        QVERIFY(s.f.prompter.shown.empty());

        // Imported rows are saved with OK, like typed ones.
        Click(s.d, "Btn_OK");
        QVERIFY(!s.d->isVisible());
        mqtt::TopicTables saved;
        mqtt::Load_Topic_File(s.f.projects() / "P" / "MQTT_Set_Topic.xml", saved);
        // Reloading the saved XML and exporting it reproduces the input file with the UTF-8 byte
        // order mark in front. So the export writes that mark, and the round trip through the
        // tables and the XML keeps every field.
        QCOMPARE(mqtt::Topics_Csv(saved), Read_All(csv).insert(0, "\xEF\xBB\xBF"));
    }

    void aRefusedRowLeavesOnlyCancel()
    {
        Step4 s;
        const auto csv = s.f.dir() / "topics.csv";
        Write_All(csv, kTopicHeader + "Publish,a/b,N,1,Int,2,10,,,,,,,,,,\r\nPublish,a/c,N,1,Int,3,10,,,,,,,,,,\r\n");
        Seen seen;
        s.f.files.openNames.push_back(csv.string());
        On_Next_Modal([&](QDialog* dlg) {
            seen = look(dlg);
            QTest::keyClick(dlg, Qt::Key_Return); // Enter is Cancel here
        });
        Click(s.d, "Btn_Import_Topics");
        // The first row alone would be added, yet the refused second row disables import, so
        // nothing reaches the publish table.
        QCOMPARE(seen.actions, (QStringList{"Add", "Refused"}));
        QVERIFY(!seen.importEnabled);
        QVERIFY(seen.summary.contains("Nothing is imported while a row is refused."));
        QCOMPARE(mqtt::Used_Topic_Rows(s.d->Editor.tables.pub), 0);
    }

    // The first export finds out.csv present and asks once with No as default; answered No, it
    // keeps the old text. Answered Yes, the second export overwrites it with exactly Topics_Csv of
    // the live tables.
    void exportAsksBeforeItOverwrites()
    {
        Step4 s;
        s.d->Editor.tables.pub.setCell(1, mqtt::pub::Topic, "x");
        const auto csv = s.f.dir() / "out.csv";
        Write_All(csv, "old");
        // Save dialogs read their names from names, open dialogs from openNames.
        s.f.files.names.push_back(csv.string());
        // Answers are queued and taken by the prompter's boxes in order.
        s.f.prompter.answers.push_back(Answer::No);
        Click(s.d, "Btn_Export_Topics");
        QCOMPARE(Read_All(csv), std::string("old"));
        QCOMPARE(s.f.prompter.shown.size(), size_t(1));
        QVERIFY(s.f.prompter.shown[0].defaultNo);

        s.f.files.names.push_back(csv.string());
        s.f.prompter.answers.push_back(Answer::Yes);
        Click(s.d, "Btn_Export_Topics");
        QCOMPARE(Read_All(csv), mqtt::Topics_Csv(s.d->Editor.tables));
    }

    // The demo's EnOcean.xml is exported and re-imported with one extra row. Its three devices
    // match by ID and show as Replace, the new one as Add, and the list ends with four devices,
    // the new ID last.
    void deviceImportReplacesTheListAfterThePreview()
    {
        UiFixture f;
        std::filesystem::create_directories(f.dir() / "CAT_EnOcean");
        // The EEP catalogue must be in the program folder before Start, as Step3 also arranges.
        std::filesystem::copy_file(std::filesystem::path(FABRELLO_SOURCE_DIR) / "resources/CAT_EnOcean/eep.xml",
                                   f.dir() / "CAT_EnOcean/eep.xml");
        const auto project = f.projects() / "P";
        std::filesystem::create_directories(project);
        std::filesystem::copy_file(std::filesystem::path(FABRELLO_SOURCE_DIR) / "resources/PROJECTS/Demo/EnOcean.xml",
                                   project / "EnOcean.xml");
        Write_Settings(f.dir(), "P");
        f.Start();
        ui::TFEnOcean_SetAccess2* ed = f.main().EnOcean_Dialog();
        ed->FormShow();
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed));

        // Export the demo's list, then import it with one device more.
        const auto csv = f.dir() / "devices.csv";
        f.files.names.push_back(csv.string());
        Click(ed, "Btn_Export_Devices");
        std::string text = Read_All(csv);
        QCOMPARE(text, enocean::Devices_Csv(ed->Editor().DevList));
        // The added row's ID 0x01020304 is not in the demo list, so the preview marks it Add.
        text += "0x01020304,Unsecure,,,No RLC algorithm,No,No MAC,No data encryption,No PTM,"
                "Unidirectional,0xA5,0x02,0x05,1,Temperature,50,0\r\n";
        Write_All(csv, text);

        Seen seen;
        f.files.openNames.push_back(csv.string());
        On_Next_Modal([&](QDialog* dlg) {
            seen = look(dlg);
            Click(dlg, "Btn_OK");
        });
        Click(ed, "Btn_Import_Devices");
        QCOMPARE(seen.actions, (QStringList{"Replace", "Replace", "Replace", "Add"}));
        auto* list = ed->findChild<QListWidget*>("LB_ID_Devices_List");
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(3)->text(), QString("0x01020304"));
        QVERIFY(f.prompter.shown.empty());
        ed->hide();
    }
};

QTEST_MAIN(CsvImportTest)
#include "CsvImportTest.moc"
