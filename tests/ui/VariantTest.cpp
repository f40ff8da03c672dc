// The family members one program shows with --variant: each member's step
// rows in the main window and its parameter panels, and each member's steps
// from the main window to the file they write (BACnet_Slave.xml and the EDE
// file, the PROFIBUS GSD file, the PROFINET GSDML file); texts whole in every
// shipped language. The converter (ZRC) is covered by the other suites.
#include "UiTestSupport.h"

#include "ui/TFBACnetSlaveSetAccess.h"
#include "ui/TFParGen.h"
#include "ui/TFProfinetFileName.h"
#include "ui/GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace fabrello;
using namespace fabrello::test;
using parameters::Variant;

namespace {

// The ten step buttons any variant may show. Each run of the row test records which of them are
// visible for the chosen variant.
const char* const All_Step_Buttons[] = {"Btn_New",         "Btn_Open",         "Btn_Prm_Gen",
                                        "Btn_EnOcean_Access", "Btn_MQTT_Set_Topic", "Btn_CreateBin",
                                        "Btn_PROFINET_XML", "Btn_BACnet_SetAccess", "Btn_BACnet_EDE_File",
                                        "Btn_PROFIBUS_GSD"};

// Starts the main window for a variant over a fresh fixture with one configuration folder, P,
// chosen in the written settings. The variant is set on the context before Start, so the window
// starts as that variant.
struct Started {
    UiFixture f;
    explicit Started(Variant variant, const std::string& language = "English")
    {
        std::filesystem::create_directories(f.projects() / "P");
        Write_Settings(f.dir(), "P", language);
        f.ctx.variant = variant;
        f.Start();
    }
    ui::TFFabrelloFirmWare& w() { return f.main(); }
    // Path of the configuration folder created in the constructor.
    std::filesystem::path project() const { return f.projects() / "P"; }
};

// Puts each line on its own indented line, so failure messages stay readable.
std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += "\n  " + l;
    return s;
}

// Presses OK of the parameter dialog (shown from its step) and so writes ParGen.xml.
void saveParameters(Started& s)
{
    // The handler must be registered before the click, because the click shows the dialog modally
    // and returns only after it closes.
    On_Next_Modal([](QDialog* d) { Click(d, "Btn_OK"); });
    Click(&s.w(), "Btn_Prm_Gen");
}

} // namespace

class VariantTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepRowsOfEachVariant_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("rows"); // the first button of each row, top down
        const QStringList first = {"Btn_New", "Btn_Prm_Gen", "Btn_EnOcean_Access"};
        // Every variant shares the first three rows and adds its own. ZRB's list, for example, has
        // five rows.
        QTest::newRow("ZRB") << int(Variant::ZRB) << first + QStringList{"Btn_BACnet_SetAccess", "Btn_BACnet_EDE_File"};
        QTest::newRow("ZRC") << int(Variant::ZRC) << first + QStringList{"Btn_MQTT_Set_Topic", "Btn_CreateBin"};
        QTest::newRow("ZRD") << int(Variant::ZRD) << first + QStringList{"Btn_PROFIBUS_GSD"};
        QTest::newRow("ZRE") << int(Variant::ZRE) << first + QStringList{"Btn_PROFINET_XML"};
    }
    void stepRowsOfEachVariant()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, rows);
        // The variant travels through the data table as an int and is cast back here.
        Started s{Variant(variant)};
        QStringList shown;
        for (const char* name : All_Step_Buttons)
            if (s.w().findChild<QPushButton*>(name)->isVisible())
                shown << name;
        QStringList expected = rows;
        // Btn_Open is visible but starts no row, so it joins only the expected set. Both lists are
        // sorted, so the comparison ignores order.
        expected.insert(1, "Btn_Open");
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(shown, expected);
        for (int k = 0; k < rows.size(); ++k) {
            // Rows start at y 112 and lie 44 apart, so the fourth row (k = 3) sits at y 244.
            QCOMPARE(s.w().findChild<QPushButton*>(rows[k])->pos(), QPoint(80, 112 + 44 * k));
            QVERIFY(s.w().findChild<QWidget*>(QString("L_Step_%1").arg(k + 1))->isVisible());
        }
        // The step label just after the last row stays hidden.
        QVERIFY(!s.w().findChild<QWidget*>(QString("L_Step_%1").arg(rows.size() + 1))->isVisible());
        // Window size, frame and logo follow the last row. For ZRB's five rows lastTop is 112 + 44
        // * 4 = 288, which gives a height of 440, Shape1 at y 339 and L_Corvane at y 304.
        const int lastTop = 112 + 44 * int(rows.size() - 1);
        QCOMPARE(s.w().size(), QSize(694, lastTop + 152));
        QCOMPARE(s.w().findChild<QWidget*>("Shape1")->pos(), QPoint(10, lastTop + 51));
        QCOMPARE(s.w().findChild<QWidget*>("L_Corvane")->pos(), QPoint(565, lastTop + 16));
        // The family steps also need an active configuration.
        std::filesystem::remove_all(s.project());
        // Clearing Project_Dir as well as removing the folder leaves no active configuration, so
        // the last row's step must refuse with the error text.
        s.f.shell.workspace.Project_Dir.clear();
        Click(&s.w(), rows.back().toLatin1().constData());
        QCOMPARE(s.f.prompter.texts().back(), std::string("Error! Project not Valid"));
    }

    void parameterPanelsOfEachVariant_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("panels"); // the visible panels with their titles, top down
        // Each entry has the form objectName=title, the same form that visiblePanels builds below.
        QTest::newRow("ZRB") << int(Variant::ZRB) << QStringList{"CP_BACnet_Slave=1. BACnet Slave"};
        QTest::newRow("ZRD") << int(Variant::ZRD) << QStringList{"CP_PROFIBUS=1. PROFIBUS", "CP_Ethernet=2. Ethernet"};
        QTest::newRow("ZRE") << int(Variant::ZRE) << QStringList{"CP_PROFINET=1. PROFINET"};
    }
    void parameterPanelsOfEachVariant()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, panels);
        Started s{Variant(variant)};
        // Saving first writes ParGen.xml, which the checks at the end read. The dialog is then
        // shown again for the panel checks.
        saveParameters(s);
        ui::TFParGen* d = s.w().ParGen_Dialog();
        d->FormShow();
        d->show();
        QApplication::processEvents();
        // Sorting by y puts the panels top down. Pairs with an equal y fall back to their text, so
        // the order stays fixed.
        auto visiblePanels = [&] {
            std::vector<std::pair<int, QString>> found;
            for (auto* p : d->findChildren<ui::ParPanel*>())
                if (p->isVisible())
                    found.push_back({p->y(), p->objectName() + "=" + p->title()});
            std::sort(found.begin(), found.end());
            QStringList names;
            for (auto& f : found)
                names << f.second;
            return names;
        };
        QCOMPARE(visiblePanels(), panels);
        if (Variant(variant) == Variant::ZRB) {
            // BACnet/IP rows first; MS/TP shows its rows and the Ethernet panel.
            QVERIFY(d->findChild<QWidget*>("E_BACnet_Port")->isVisible());
            QVERIFY(!d->findChild<QWidget*>("CB_BACnet_Parity")->isVisible());
            const int ipHeight = d->findChild<ui::ParPanel*>("CP_BACnet_Slave")->height();
            // Switching to the second slave type must hide the port field, show the serial rows
            // and make the panel taller than it was for the first type.
            d->findChild<QComboBox*>("CB_BACnet_Slave_Type")->setCurrentIndex(1);
            QApplication::processEvents();
            QVERIFY(!d->findChild<QWidget*>("E_BACnet_Port")->isVisible());
            QVERIFY(d->findChild<QWidget*>("CB_BACnet_Parity")->isVisible());
            QVERIFY(d->findChild<QWidget*>("CB_BACnet_Desc_32")->isVisible());
            QVERIFY(d->findChild<ui::ParPanel*>("CP_BACnet_Slave")->height() > ipHeight);
            // The Ethernet panel then appears as the second panel.
            QCOMPARE(visiblePanels(), (QStringList{"CP_BACnet_Slave=1. BACnet Slave", "CP_Ethernet=2. Ethernet"}));
        }
        // The file holds the converter's parameters only.
        const std::string file = Read_All(s.project() / "ParGen.xml");
        // Whatever the variant, the file keeps the MQTT port 1883 and holds no BACnet or PROFI
        // text.
        QVERIFY(file.find("<MQTT_Server_Port>1883</MQTT_Server_Port>") != std::string::npos);
        QVERIFY(file.find("BACnet") == std::string::npos && file.find("PROFI") == std::string::npos);
        // The dialog is marked unchanged before it is hidden, so the combo switch leaves no
        // pending change in it.
        d->Is_Change = false;
        d->hide();
    }

    void bacnetStepsWriteTheAccessTablesAndTheEdeFile()
    {
        Started s{Variant::ZRB};
        On_Next_Modal([](QDialog* d) {
            auto* t = qobject_cast<ui::TFBACnetSlaveSetAccess*>(d);
            QVERIFY(t);
            auto* v = t->findChild<ui::GridView*>("ACG_BACnet_in_Read");
            const char* cells[] = {"Analog Input", "62", "100", "", "2", "", "Room_Temp"};
            // Fills row 0 of the read table: column c takes cells[c - 1], and column 6 is left
            // untouched. The expected row shows the column order Data_Type, Eng_Unit, Position,
            // Bit, Length, Swap, Mnemonic, so the untouched column is Swap, written empty.
            for (int c = 1; c <= 7; ++c)
                if (c != 6)
                    v->model()->setData(v->model()->index(0, c), QString(cells[c - 1]), Qt::EditRole);
            Click(d, "Btn_OK");
        });
        Click(&s.w(), "Btn_BACnet_SetAccess");
        const std::string slave = Read_All(s.project() / "BACnet_Slave.xml");
        QVERIFY2(slave.find("<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"100\" Bit=\"\" Length=\"2\" "
                            "Swap=\"\" Mnemonic=\"Room_Temp\"/>")
                     != std::string::npos,
                 slave.c_str());

        // The EDE file: ".csv" appended, then the question before an overwrite.
        s.f.files.names.push_back((s.project() / "objects").string());
        // files.names queues the answers of the file dialog. The name "objects" has no extension,
        // so the file is written as objects.csv.
        Click(&s.w(), "Btn_BACnet_EDE_File");
        const auto ede = s.project() / "objects.csv";
        QVERIFY(std::filesystem::exists(ede));
        const std::string bytes = Read_All(ede);
        QVERIFY2(bytes.find("Room_Temp") != std::string::npos, bytes.c_str());
        // The file now holds "old", so any overwrite would show.
        Write_All(ede, "old");
        // Two names are queued. OBJECTS.CSV counts as a new name here and is written without a
        // question, while objects.csv exists already.
        s.f.files.names.push_back((s.project() / "OBJECTS.CSV").string());
        s.f.files.names.push_back((s.project() / "objects.csv").string());
        // The single No answers the question of the third click, because the second click asks
        // nothing.
        s.f.prompter.answers = {Answer::No};
        Click(&s.w(), "Btn_BACnet_EDE_File"); // a new file: no question
        QVERIFY(std::filesystem::exists(s.project() / "OBJECTS.CSV"));
        Click(&s.w(), "Btn_BACnet_EDE_File");
        QCOMPARE(s.f.prompter.texts().back(), std::string("The File already exists! Do you want to overwrite the file?"));
        // No keeps the old content.
        QCOMPARE(Read_All(ede), std::string("old"));
        // A cancelled file dialog writes nothing.
        Click(&s.w(), "Btn_BACnet_EDE_File");
        // Four clicks open four file dialogs; the last had no queued name and wrote nothing.
        QCOMPARE(s.f.files.asked, 4);
    }

    void bacnetAccessStepOpensNothingForTheConverter()
    {
        Started s{Variant::ZRC};
        // For ZRC this button is not a visible step, so its handler is called directly instead of
        // through a click.
        s.w().Btn_Click(s.w().findChild<QPushButton*>("Btn_BACnet_SetAccess"));
        // No modal dialog, no file and no message appear, so the step does nothing for the
        // converter.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!std::filesystem::exists(s.project() / "BACnet_Slave.xml"));
        QVERIFY(s.f.prompter.shown.empty());
    }

    void profibusStepWritesTheGsdFile()
    {
        Started s{Variant::ZRD};
        // Without the communication parameters: message 1704, no file dialog.
        Click(&s.w(), "Btn_PROFIBUS_GSD");
        QCOMPARE(s.f.prompter.texts().back(),
                 std::string("Error! Please set the Set Communication Parameter before to create the GSD file"));
        // The refusal comes before any file dialog is opened.
        QCOMPARE(s.f.files.asked, 0);
        // The lengths come from a parameter file written elsewhere (this
        // program's Step 2 keeps only the converter's values): 70 bytes in
        // make two modules, 10 bytes out one.
        Write_All(s.project() / "ParGen.xml",
                  "<Par_Gen><PROFINET_NB_IN>10</PROFINET_NB_IN><PROFINET_NB_OUT>70</PROFINET_NB_OUT></Par_Gen>");
        s.f.files.names.push_back((s.project() / "station").string());
        // The queued name "station" gets the .gsd extension.
        Click(&s.w(), "Btn_PROFIBUS_GSD");
        const auto gsd = s.project() / "station.gsd";
        QVERIFY(std::filesystem::exists(gsd));
        const std::string text = Read_All(gsd);
        // Counts each "EndModule" in the text, searching on from at + 1 past each match. The three
        // expected are the two modules plus one named in the comment above.
        size_t modules = 0;
        for (size_t at = text.find("EndModule"); at != std::string::npos; at = text.find("EndModule", at + 1))
            ++modules;
        QCOMPARE(modules, size_t(3));
    }

    void profinetStepWritesTheGsdmlFileUnderTheComposedName()
    {
        Started s{Variant::ZRE};
        // The folder of the chosen path counts; the name is the composed one.
        s.f.files.names.push_back((s.project() / "typed-name.xml").string());
        std::string composed;
        // The name dialog gets "Line1" as its user part. After OK, its composed name is copied out
        // for the checks below.
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->objectName(), QString("TFProfinetFileName"));
            d->findChild<QLineEdit*>("E_XML_User")->setText("Line1");
            Click(d, "Btn_OK");
            composed = static_cast<ui::TFProfinetFileName*>(d)->Name_File_XML;
        });
        Click(&s.w(), "Btn_PROFINET_XML");
        // rfind at position 0 tests for a prefix, so the composed name must begin with the fixed
        // part followed by the user part.
        QVERIFY(composed.rfind("GSDML-V2.31-Corvane-ZEDAR_Line1-", 0) == 0);
        const auto target = s.project() / composed;
        QVERIFY2(std::filesystem::exists(target), target.string().c_str());
        // The typed name only supplies the folder, and no file of that name is written.
        QVERIFY(!std::filesystem::exists(s.project() / "typed-name.xml"));
        const std::string xml = Read_All(target);
        // The file starts with the UTF-8 byte order mark, then the XML declaration.
        QVERIFY(xml.rfind("\xEF\xBB\xBF<?xml", 0) == 0);
        QVERIFY(xml.find("DNS_CompatibleName=\"SERIAL\"") != std::string::npos);

        // Again: the existing file is kept on No; a cancelled name dialog asks for no file.
        Write_All(target, "old");
        // With old content, a queued path and a No answer, the second run must ask and keep "old".
        s.f.files.names.push_back(target.string());
        s.f.prompter.answers = {Answer::No};
        On_Next_Modal([](QDialog* d) { Click(d, "Btn_OK"); });
        Click(&s.w(), "Btn_PROFINET_XML");
        QCOMPARE(s.f.prompter.texts().back(), std::string("File already exists! Do you want to overwrite the file?"));
        QCOMPARE(Read_All(target), std::string("old"));
        // Cancelling the name dialog ends the step before any file dialog, so the count stays at
        // the two from the first two clicks.
        On_Next_Modal([](QDialog* d) { Click(d, "Btn_Cancel"); });
        Click(&s.w(), "Btn_PROFINET_XML");
        QCOMPARE(s.f.files.asked, 2);
    }

    void programTakesTheVariantFromItsCommandLine()
    {
        // The real program: a known variant starts, an unknown one is a usage error.
        const std::string program = (Stage_Dir() / "fabrello").string();
        TempDir dir;
        // The offscreen platform lets the staged program start with no display, and
        // XDG_RUNTIME_DIR points into the temporary folder.
        const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir.path().string()};
        // --quit-when-ready lets a known variant end on its own, with status 0.
        CliResult ok = fabrello::test::Run_Program(
            {program, "--program-dir", dir.path().string(), "--variant", "ZRB", "--quit-when-ready"}, env);
        QCOMPARE(ok.status, 0);
        // An unknown variant ends with status 2 and names the variant on standard error.
        CliResult bad = fabrello::test::Run_Program({program, "--variant", "ZRX"}, env);
        QCOMPARE(bad.status, 2);
        QVERIFY2(bad.err.find("unknown variant 'ZRX'") != std::string::npos, bad.err.c_str());
    }

    void familyWindowsShowTheirTextsWhole_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* l : {"English", "Deutsch", "Italiano"})
            QTest::newRow(l) << QString(l);
    }
    void familyWindowsShowTheirTextsWhole()
    {
        QFETCH(QString, language);
        // Each variant gets its own started window. Cut texts of the main window and of the
        // parameter dialog are gathered and reported together.
        for (Variant v : {Variant::ZRB, Variant::ZRD, Variant::ZRE}) {
            Started s{v, language.toStdString()};
            std::vector<std::string> cut = Cut_Texts(&s.w());
            ui::TFParGen* d = s.w().ParGen_Dialog();
            d->FormShow();
            d->show();
            // Two passes are made. For ZRB the slave type is set to each of its first two entries,
            // so both layouts are measured; where the combo is hidden or absent, both passes
            // measure the same layout.
            for (int type = 0; type < 2; ++type) {
                if (auto* t = d->findChild<QComboBox*>("CB_BACnet_Slave_Type"); t && t->isVisible())
                    t->setCurrentIndex(type);
                QApplication::processEvents();
                for (const auto& line : Cut_Texts(d))
                    cut.push_back(line);
            }
            // Marked unchanged before hiding, as in the panel test.
            d->Is_Change = false;
            d->hide();
            QVERIFY2(cut.empty(), (language.toStdString() + ":" + joined(cut)).c_str());
        }
    }
};

QTEST_MAIN(VariantTest)
#include "VariantTest.moc"
