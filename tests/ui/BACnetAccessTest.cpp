// The BACnet access tables, the engineering unit chooser and the GSDML file
// name dialog, driven by objectName and through the tables' models: the file
// round trip, the checks with their exact messages, the row operations and
// their questions, the Length preset, the unit chooser opened by a
// double-click (its labels, its choice by type and unit, the kept type), and
// the composed file name.
#include "UiTestSupport.h"

#include "bacnet/AccessTables.h"
#include "ui/GridView.h"
#include "ui/TFBACnetSlaveSetAccess.h"
#include "ui/TFBACnet_Eng_Unit.h"
#include "ui/TFProfinetFileName.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QItemSelectionModel>
#include <QTest>

#include <functional>

using namespace fabrello;
using namespace fabrello::test;
using ui::GridView;
namespace col = bacnet::col;

namespace {

// Builds one row element with its attributes in a fixed order and Swap defaulting to Y; the saved
// file is compared byte for byte against these strings, so their attribute order and quoting must
// match what the dialog writes.
std::string row(const std::string& type, const std::string& unit, const std::string& position,
                const std::string& bit, const std::string& length, const std::string& mnemonic,
                const std::string& swap = "Y")
{
    return "<row Data_Type=\"" + type + "\" Eng_Unit=\"" + unit + "\" Position=\"" + position + "\" Bit=\"" + bit
           + "\" Length=\"" + length + "\" Swap=\"" + swap + "\" Mnemonic=\"" + mnemonic + "\"/>";
}

// Wraps the read and write rows in the root element with its trailing version comment; empty
// arguments give empty sections.
std::string slaveFile(const std::string& readRows, const std::string& writeRows)
{
    return "<BACnet_to_Modbus><BACnet_in_Read>" + readRows + "</BACnet_in_Read><BACnet_in_Write>" + writeRows
           + "</BACnet_in_Write></BACnet_to_Modbus><!--SW_VERSION = 1.000-->";
}

// Starts the app on a project folder P that holds the given files, with the access dialog loaded
// and shown; both files are written before Start, so they are in place when FormShow reads them.
struct Opened {
    UiFixture f;
    ui::TFBACnetSlaveSetAccess* d = nullptr;
    GridView* readView = nullptr;
    GridView* writeView = nullptr;

    // An empty argument writes no file, which the check tests rely on when they assert that none
    // appears.
    explicit Opened(const std::string& slave = "", const std::string& parGen = "")
    {
        std::filesystem::create_directories(f.projects() / "P");
        if (!slave.empty())
            Write_All(file(), slave);
        if (!parGen.empty())
            Write_All(f.projects() / "P" / "ParGen.xml", parGen);
        Write_Settings(f.dir(), "P");
        f.ctx.variant = parameters::Variant::ZRB;
        f.Start();
        d = f.main().BACnet_Dialog();
        readView = d->findChild<GridView*>("ACG_BACnet_in_Read");
        writeView = d->findChild<GridView*>("ACG_BACnet_in_Write");
        d->FormShow();
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            qWarning("the access dialog was not shown");
    }
    // This body runs before the members are destroyed, so d still points at a live dialog while f
    // is torn down afterwards.
    ~Opened() { d->hide(); }

    std::filesystem::path file() const { return f.projects() / "P" / "BACnet_Slave.xml"; }
    QTabWidget* tabs() const { return d->findChild<QTabWidget*>("PC_BACnet"); }
    GridView* view(bacnet::AccessPage page) const
    {
        return page == bacnet::AccessPage::Read ? readView : writeView;
    }
    // A cell typed through the view's model, as a cell editor commits it.
    void set(GridView* v, int r, int c, const std::string& text)
    {
        // Rows are counted from 1, as the dialog numbers them, and become model rows by r - 1;
        // columns are used as model columns just as given.
        v->model()->setData(v->model()->index(r - 1, c), QString::fromStdString(text), Qt::EditRole);
    }
    std::string cell(GridView* v, int r, int c) const
    {
        return v->model()->index(r - 1, c).data(Qt::EditRole).toString().toStdString();
    }
    // cells[0] goes to column 1, so the cells follow the column order starting from Data Type.
    void fillRow(GridView* v, int r, const std::vector<std::string>& cells)
    {
        for (size_t i = 0; i < cells.size(); ++i)
            set(v, r, int(i) + 1, cells[i]);
    }
};

QPoint cellCenter(GridView* v, int r, int c)
{
    const QModelIndex i = v->model()->index(r - 1, c);
    // Scrolls first so the rectangle lies inside the viewport; for a row out of view the click
    // would otherwise miss.
    v->scrollTo(i);
    return v->visualRect(i).center();
}

} // namespace

class BACnetAccessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The saved file gains Swap="N" on the write row that had none, and the read table keeps
    // kMaxObjects rows however few the file holds; OK succeeds without showing a single box.
    void loadsBothTablesAndSavesThemBackOnOk()
    {
        const std::string file = slaveFile(row("Analog Input", "62", "10", "", "2", "Temp") + row("Binary Input", "95", "12", "3", "1", "Contact", "N"),
                                           "<row Data_Type=\"Analog Out\" Eng_Unit=\"98\" Position=\"20\" Bit=\"\" Length=\"4\" Mnemonic=\"Valve\"/>");
        Opened o(file);
        QCOMPARE(o.tabs()->currentIndex(), 0);
        QCOMPARE(o.tabs()->tabText(0), QString("BACnet in Read"));
        QCOMPARE(o.tabs()->tabText(1), QString("BACnet in Write"));
        QCOMPARE(o.cell(o.readView, 2, col::Mnemonic), std::string("Contact"));
        QCOMPARE(o.cell(o.writeView, 1, col::Data_Type), std::string("Analog Out"));
        // Swap is carried but not shown; a row without it reads "N".
        QVERIFY(o.readView->isColumnHidden(col::Swap));
        QCOMPARE(o.cell(o.writeView, 1, col::Swap), std::string("N"));
        QCOMPARE(o.readView->model()->rowCount(), bacnet::kMaxObjects);
        Click(o.d, "Btn_OK");
        QVERIFY(!o.d->isVisible());
        QCOMPARE(Read_All(o.file()),
                 slaveFile(row("Analog Input", "62", "10", "", "2", "Temp") + row("Binary Input", "95", "12", "3", "1", "Contact", "N"),
                           row("Analog Out", "98", "20", "", "4", "Valve", "N")));
        QVERIFY(o.f.prompter.shown.empty());
    }

    void cancelKeepsTheFileAndAFaultyFileIsReported()
    {
        const std::string file = slaveFile(row("Analog Input", "62", "10", "", "2", "Temp"), "");
        Opened o(file);
        // Unchanged tables close without a question.
        Click(o.d, "Btn_Cancel");
        QVERIFY(!o.d->isVisible());
        QVERIFY(o.f.prompter.shown.empty());
        // Changed ones ask first, whether by Cancel, Escape or the close box;
        // No keeps the dialog and the edit.
        const std::string question = "The BACnet access tables have been changed. Exit without saving them?";
        // Each of the three ways runs twice per pass, answered No and then Yes, which makes the
        // six identical questions counted below.
        const std::function<void()> ways[] = {[&] { Click(o.d, "Btn_Cancel"); },
                                              [&] {
                                                  o.readView->setFocus();
                                                  QTest::keyClick(o.readView, Qt::Key_Escape);
                                              },
                                              [&] { o.d->close(); }};
        for (const auto& way : ways) {
            o.d->FormShow(); // every showing reloads
            o.d->show();
            QVERIFY(QTest::qWaitForWindowExposed(o.d));
            QCOMPARE(o.cell(o.readView, 1, col::Mnemonic), std::string("Temp"));
            o.set(o.readView, 1, col::Mnemonic, "Changed");
            o.f.prompter.answers = {Answer::No};
            way();
            QVERIFY(o.d->isVisible());
            QCOMPARE(o.cell(o.readView, 1, col::Mnemonic), std::string("Changed"));
            o.f.prompter.answers = {Answer::Yes};
            way();
            QVERIFY(!o.d->isVisible());
        }
        QCOMPARE(o.f.prompter.texts(), std::vector<std::string>(6, question));
        // None of the ways saved anything, so the file is unchanged.
        QCOMPARE(Read_All(o.file()), file);

        // A row without its Mnemonic stops the load with a message; the rows before stay.
        Write_All(o.file(), slaveFile(row("Analog Input", "62", "10", "", "2", "Temp")
                                          + "<row Data_Type=\"Analog Input\" Eng_Unit=\"1\" Position=\"1\" Bit=\"\" Length=\"1\"/>",
                                      ""));
        o.f.prompter.shown.clear();
        o.d->FormShow();
        QCOMPARE(o.f.prompter.shown.size(), size_t(1));
        QCOMPARE(o.cell(o.readView, 1, col::Mnemonic), std::string("Temp"));
        QVERIFY(o.cell(o.readView, 2, col::Data_Type).empty());
    }

    // Each case fills row 1 of one table and gives the one message expected; for example, Length 2
    // from Position 1499 runs past the end of the array.
    void checksStopAtTheFirstFailingRowWithItsMessage_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QStringList>("cells"); // Data Type, Eng. Unit, Position, Start Bit, Length
        QTest::addColumn<QString>("message");
        const QString r = "Error row 1";
        QTest::newRow("read length past the array")
            << false << QStringList{"Analog Input", "62", "1499", "", "2"}
            << r + "!! [BACnet in Read] Too many bytes to save starting from the Position indicate";
        QTest::newRow("read binary without bit")
            << false << QStringList{"Binary Input", "0", "5", "", "9"} << r + "!! [BACnet in Read] Bit must be between 0 and 7";
        // 65536 is one above the largest unit accepted.
        QTest::newRow("read unit out of range")
            << false << QStringList{"Analog Value", "65536", "5", "", "1"}
            << r + "!! [BACnet in Read] Eng. Unit must be between 0 and 65535";
        QTest::newRow("read life safety length")
            << false << QStringList{"Life Safety Zone", "1", "5", "", "3"}
            << r + "!! [BACnet in Read] Length with variable \"Life Safety Zone\" must be 1 or 2";
        QTest::newRow("write position")
            << true << QStringList{"Analog Out", "1", "1500", "", "4"}
            << r + "!! [BACnet in Write] Position must be between 0 and 1499";
        QTest::newRow("write integer length")
            << true << QStringList{"Integer Value", "1", "0", "", "5"}
            << r + "!! [BACnet in Write] Length with variable \"Integer Value\" must be between 1 and 4";
        // A unit that is not a number gets the same range message.
        QTest::newRow("write unit not a number")
            << true << QStringList{"Binary Out", "x", "0", "1", "1"}
            << r + "!! [BACnet in Write] Eng. Unit must be between 0 and 65535";
    }
    // A failing check leaves the dialog open, writes no file and shows exactly one Error box.
    void checksStopAtTheFirstFailingRowWithItsMessage()
    {
        QFETCH(bool, write);
        QFETCH(QStringList, cells);
        QFETCH(QString, message);
        Opened o;
        GridView* v = write ? o.writeView : o.readView;
        for (int c = 0; c < cells.size(); ++c)
            o.set(v, 1, c + 1, cells[c].toStdString());
        Click(o.d, "Btn_OK");
        QVERIFY(o.d->isVisible());
        QVERIFY(!std::filesystem::exists(o.file()));
        QCOMPARE(o.f.prompter.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(o.f.prompter.shown[0].text), message);
        QVERIFY(o.f.prompter.shown[0].kind == BoxKind::Error);
    }

    void theObjectLimitFollowsTheNameLength()
    {
        // 32-character names halve the tables and the limit.
        std::string readRows, writeRows;
        // 600 read rows plus 401 write rows make 1001 requests, one more than the 1000 in the
        // message, so the limit counts both tables together.
        for (int i = 0; i < 600; ++i)
            readRows += row("Integer Value", "95", "0", "", "1", "R" + std::to_string(i));
        for (int i = 0; i < 401; ++i)
            writeRows += row("Binary Value", "95", "0", "0", "1", "W" + std::to_string(i));
        // A BACnet_Desc_Chars_Limit of 1 in ParGen.xml selects the long names, so each table gets
        // kMaxObjectsLongNames rows.
        Opened o(slaveFile(readRows, writeRows),
                 "<Par_Gen><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par_Gen>");
        QCOMPARE(o.readView->model()->rowCount(), bacnet::kMaxObjectsLongNames);
        Click(o.d, "Btn_OK");
        QCOMPARE(o.f.prompter.texts(), std::vector<std::string>{"Error!! Too many Requests. Max requests 1000"});
        QVERIFY(o.d->isVisible());
        // One write row fewer passes.
        o.tabs()->setCurrentIndex(1);
        o.writeView->setCurrentCell(401, col::Data_Type);
        // Yes confirms the delete question, and 600 + 400 = 1000 then fits.
        o.f.prompter.answers.push_back(Answer::Yes);
        Click(o.d, "Btn_DelRow");
        Click(o.d, "Btn_OK");
        QVERIFY(!o.d->isVisible());
    }

    void rowOperationsAskAndActOnTheVisiblePage()
    {
        Opened o(slaveFile(row("Analog Input", "1", "1", "", "1", "A") + row("Analog Input", "2", "2", "", "1", "B")
                               + row("Analog Input", "3", "3", "", "1", "C"),
                           row("Analog Out", "4", "4", "", "4", "W")));
        // A click on a row number selects the row; Delete asks with the row
        // number, and No keeps the row.
        QTest::mouseClick(o.readView->viewport(), Qt::LeftButton, {}, cellCenter(o.readView, 2, col::N));
        // The selection model counts rows from 0, so grid row 2 is model row 1.
        QVERIFY(o.readView->selectionModel()->isRowSelected(1, {}));
        QCOMPARE(o.readView->currentGridRow(), 2);
        o.f.prompter.answers.push_back(Answer::No);
        Click(o.d, "Btn_DelRow");
        QCOMPARE(o.f.prompter.texts().back(), std::string("Are you sure to delete the Row number 2"));
        QCOMPARE(o.cell(o.readView, 2, col::Mnemonic), std::string("B"));
        o.f.prompter.answers.push_back(Answer::Yes);
        Click(o.d, "Btn_DelRow");
        QCOMPARE(o.cell(o.readView, 2, col::Mnemonic), std::string("C"));
        // The number column is renumbered after the delete, so C now shows 2, and the row left
        // behind at the end is empty.
        QCOMPARE(o.cell(o.readView, 2, col::N), std::string("2"));
        QVERIFY(o.cell(o.readView, 3, col::Data_Type).empty());

        // Insert moves the rows down and leaves an empty row.
        o.readView->setCurrentCell(1, col::Data_Type);
        Click(o.d, "Btn_InsRow");
        QVERIFY(o.cell(o.readView, 1, col::Data_Type).empty());
        QCOMPARE(o.cell(o.readView, 2, col::Mnemonic), std::string("A"));

        // A row copied from the read table pastes there, not in the write table.
        o.readView->setCurrentCell(2, col::Data_Type);
        Click(o.d, "Btn_CopyRow");
        o.tabs()->setCurrentIndex(1);
        o.writeView->setCurrentCell(2, col::Data_Type);
        o.f.prompter.shown.clear();
        // On the write page the copied read row is refused with one box; back on the read page,
        // the same paste at row 1 brings A with all its cells, Eng. Unit included.
        Click(o.d, "Btn_PasteRow");
        QCOMPARE(o.f.prompter.shown.size(), size_t(1));
        QVERIFY(o.cell(o.writeView, 2, col::Data_Type).empty());
        o.tabs()->setCurrentIndex(0);
        o.readView->setCurrentCell(1, col::Data_Type);
        o.f.prompter.shown.clear();
        Click(o.d, "Btn_PasteRow");
        QVERIFY(o.f.prompter.shown.empty());
        QCOMPARE(o.cell(o.readView, 1, col::Mnemonic), std::string("A"));
        QCOMPARE(o.cell(o.readView, 1, col::Eng_Unit), std::string("1"));
    }

    void choosingAWriteDataTypePresetsLength()
    {
        Opened o;
        // On the write table each type sets its own Length, for example 8 for Large Analog Value;
        // on the read table, choosing a type leaves a typed Length of 3 as it was.
        const std::pair<const char*, const char*> cases[] = {
            {"Large Analog Value", "8"}, {"Access Door", "1"}, {"Multi State Output", "4"}, {"Binary Out", "1"}};
        for (auto [type, length] : cases) {
            o.set(o.writeView, 1, col::Data_Type, type);
            QCOMPARE(o.cell(o.writeView, 1, col::Length), std::string(length));
        }
        o.set(o.readView, 1, col::Length, "3");
        o.set(o.readView, 1, col::Data_Type, "Large Analog Value");
        QCOMPARE(o.cell(o.readView, 1, col::Length), std::string("3"));
    }

    void doubleClickOnEngUnitOpensTheChooser()
    {
        // Row 2 has an empty Eng_Unit for the second showing of the chooser.
        Opened o(slaveFile(row("Analog Input", "62", "10", "", "2", "Temp") + row("Analog Input", "", "11", "", "1", "X"), ""));
        auto* chooser = o.f.main().BACnet_Eng_Unit_Dialog();
        // Before its first showing, the chooser's type list stands on Acceleration.
        QCOMPARE(chooser->findChild<QComboBox*>("CB_Select_Type")->currentText(), QString("Acceleration"));

        // The cell's number and name; "Other", 30th entry, gives 207 "per-mille".
        QString shownLabel;
        // The handler runs inside the modal loop that the double-click below opens, so every check
        // on the chooser happens while it is shown.
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d, static_cast<QDialog*>(chooser));
            QCOMPARE(d->findChild<QLineEdit*>("E_Selected_EU")->text(), QString("62"));
            shownLabel = d->findChild<QLabel*>("Label5")->text();
            auto* type = d->findChild<QComboBox*>("CB_Select_Type");
            // There are 23 types, the last at index 22 being Other.
            QCOMPARE(type->count(), 23);
            type->setCurrentIndex(22);
            QCOMPARE(type->currentText(), QString("Other"));
            // After setting the type index, the test calls the type handler itself before it
            // chooses a unit.
            chooser->CB_Select_TypeSelect();
            d->findChild<QComboBox*>("CB_Select_Unit")->setCurrentIndex(29);
            Click(d, "Btn_Select_Eng_Unit");
            QCOMPARE(d->findChild<QLineEdit*>("E_Selected_EU")->text(), QString("207"));
            QCOMPARE(d->findChild<QLabel*>("Label5")->text(), QString("-> per-mille"));
            Click(d, "Btn_OK");
        });
        // The label is captured inside the handler because it changes as soon as a unit is
        // selected.
        QTest::mouseDClick(o.readView->viewport(), Qt::LeftButton, {}, cellCenter(o.readView, 1, col::Eng_Unit));
        QCOMPARE(shownLabel, QString("-> degrees-Celsius"));
        // OK writes the chosen number into the cell and leaves no cell editor open.
        QCOMPARE(o.cell(o.readView, 1, col::Eng_Unit), std::string("207"));
        QVERIFY(!o.readView->isEditing());

        // An empty cell shows "unknown"; the type chosen last is kept, its
        // first unit selected; a number typed by hand is returned unchecked
        // on OK, and Cancel leaves the cell alone.
        On_Next_Modal([&](QDialog* d) {
            shownLabel = d->findChild<QLabel*>("Label5")->text();
            QCOMPARE(d->findChild<QComboBox*>("CB_Select_Type")->currentText(), QString("Other"));
            QCOMPARE(d->findChild<QComboBox*>("CB_Select_Unit")->currentIndex(), 0);
            d->findChild<QLineEdit*>("E_Selected_EU")->setText("70000");
            Click(d, "Btn_OK");
        });
        QTest::mouseDClick(o.readView->viewport(), Qt::LeftButton, {}, cellCenter(o.readView, 2, col::Eng_Unit));
        QCOMPARE(shownLabel, QString("-> unknown"));
        QCOMPARE(o.cell(o.readView, 2, col::Eng_Unit), std::string("70000"));
        On_Next_Modal([&](QDialog* d) {
            d->findChild<QComboBox*>("CB_Select_Type")->setCurrentIndex(1);
            chooser->CB_Select_TypeSelect();
            d->findChild<QComboBox*>("CB_Select_Unit")->setCurrentIndex(1);
            Click(d, "Btn_Select_Eng_Unit");
            QCOMPARE(d->findChild<QLineEdit*>("E_Selected_EU")->text(), QString("116"));
            Click(d, "Btn_Cancel");
        });
        // Index 1 of both lists puts 116 in the field, yet Cancel keeps 207 in row 1.
        QTest::mouseDClick(o.readView->viewport(), Qt::LeftButton, {}, cellCenter(o.readView, 1, col::Eng_Unit));
        QCOMPARE(o.cell(o.readView, 1, col::Eng_Unit), std::string("207"));
        // The hand-typed unit is refused on OK by the table's own check.
        Click(o.d, "Btn_OK");
        // Row 1 now holds 207 and passes, so the first failure is row 2 with its 70000.
        QCOMPARE(o.f.prompter.texts().back(),
                 std::string("Error row 2!! [BACnet in Read] Eng. Unit must be between 0 and 65535"));
    }

    void profinetFileNameComposesItsParts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        const QString fix1 = "GSDML-V2.31-Corvane-ZEDAR";
        const QString fix2 = "-20210309.xml";
        // Empty and all-blank user parts leave just the two fixed parts; a user part with or
        // without a leading underscore gets exactly one underscore.
        QTest::newRow("empty") << "" << fix1 + fix2;
        QTest::newRow("blanks") << "   " << fix1 + fix2;
        QTest::newRow("plain") << "Line1" << fix1 + "_Line1" + fix2;
        QTest::newRow("underscore") << "_Line1" << fix1 + "_Line1" + fix2;
    }
    void profinetFileNameComposesItsParts()
    {
        QFETCH(QString, user);
        QFETCH(QString, name);
        UiFixture f;
        auto& w = f.Start();
        ui::TFProfinetFileName* d = w.Profinet_File_Name_Dialog();
        std::tm started{};
        // tm_year counts from 1900 and tm_mon from 0, so tm_mon 2 is the third month and gives the
        // 03 in the second fixed part.
        started.tm_year = 2021 - 1900;
        started.tm_mon = 2;
        started.tm_mday = 9;
        d->Set_Start_Date(started);
        QCOMPARE(d->findChild<QLabel*>("L_XML_Fix1")->text(), QString("GSDML-V2.31-Corvane-ZEDAR"));
        QCOMPARE(d->findChild<QLabel*>("L_XML_Fix2")->text(), QString("-20210309.xml"));
        // The handler types the user part and clicks OK once Execute has opened the dialog
        // modally.
        On_Next_Modal([&](QDialog* dlg) {
            dlg->findChild<QLineEdit*>("E_XML_User")->setText(user);
            Click(dlg, "Btn_OK");
        });
        // Execute returns only after the handler has clicked OK, and Name_File_XML then holds the
        // composed name.
        QCOMPARE(d->Execute(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(d->Name_File_XML), name);
        // The user part stays for the next showing; Cancel keeps the last name.
        On_Next_Modal([&](QDialog* dlg) {
            QCOMPARE(dlg->findChild<QLineEdit*>("E_XML_User")->text(), user);
            Click(dlg, "Btn_Cancel");
        });
        QCOMPARE(d->Execute(), int(QDialog::Rejected));
    }

    void newDialogsFollowALanguageChange()
    {
        UiFixture f;
        auto& w = f.Start();
        // The dialogs exist before the language changes, so Change_Language has to retitle
        // existing dialogs; the texts compared come from the catalog just loaded.
        w.Create_Dialogs();
        std::string language = "Deutsch";
        f.shell.messages.Load_Language(f.shell.workspace.Language_Dirs(), language);
        w.Change_Language();
        QCOMPARE(w.BACnet_Dialog()->windowTitle().toStdString(), f.Msg(1900));
        QCOMPARE(w.BACnet_Eng_Unit_Dialog()->windowTitle().toStdString(), f.Msg(2000));
        QCOMPARE(w.Profinet_File_Name_Dialog()->windowTitle().toStdString(), f.Msg(1800));
        // Shows that a different catalog was really loaded, so the equalities above are not met by
        // the default texts alone.
        QVERIFY(f.Msg(1900) != "BACnet Set Access");
        QCOMPARE(w.BACnet_Dialog()->findChild<QTabWidget*>("PC_BACnet")->tabText(1).toStdString(), f.Msg(1909));
        // Header texts live in the editor's table model rather than in a widget, so they are read
        // from there.
        QCOMPARE(w.BACnet_Dialog()->Editor.tables.read.header(col::Eng_Unit), f.Msg(1918));
        QCOMPARE(w.BACnet_Dialog()->findChild<QPushButton*>("Btn_InsRow")->toolTip().toStdString(), f.Msg(1913));
        QCOMPARE(w.BACnet_Dialog()->findChild<QPushButton*>("Btn_Cancel")->toolTip().toStdString(), f.Msg(1911));
    }
};

// QTEST_MAIN runs every private slot as a test, with each _data slot feeding the slot of the same
// name; the moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(BACnetAccessTest)
#include "BACnetAccessTest.moc"
