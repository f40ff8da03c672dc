// Step 4, the topic tables and the template editor, driven by objectName and
// through the tables' model: the file round trip, each cell kind through its
// delegate, the row operations and their questions, OK with its checks and the
// question about rows after a gap, Cancel, a faulty file, the Enter key and
// header double-clicks, languages, and the whole road from the main window to
// bank 3 of the device image.
#include "UiTestSupport.h"

#include "image/DeviceImage.h"
#include "image/Inspector.h"
#include "mqtt/TopicTables.h"
#include "shell/Configurations.h"
#include "ui/GridView.h"
#include "ui/TFMQTT_Set_Topic.h"
#include "ui/TFTopicTemplate.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace fabrello;
using namespace fabrello::test;
using ui::GridView;
namespace pub = mqtt::pub;
namespace sub = mqtt::sub;

namespace {

struct Opened {
    UiFixture f;
    ui::TFMQTT_Set_Topic* d = nullptr;
    GridView* pubView = nullptr;
    GridView* subView = nullptr;

    explicit Opened(const std::string& topics = "")
    {
        std::filesystem::create_directories(f.projects() / "P");
        if (!topics.empty())
            Write_All(file(), topics);
        Write_Settings(f.dir(), "P");
        f.Start();
        d = f.main().MQTT_Set_Topic_Dialog();
        pubView = d->findChild<GridView*>("ACG_Pub");
        subView = d->findChild<GridView*>("ACG_Sub");
        d->FormShow();
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            qWarning("the topic dialog was not shown");
    }
    ~Opened() { d->hide(); }

    std::filesystem::path file() const { return f.projects() / "P" / "MQTT_Set_Topic.xml"; }
    QTabWidget* tabs() const { return d->findChild<QTabWidget*>("PC_MQTT"); }
    TextGrid& pubGrid() const { return d->Editor.tables.pub; }
    TextGrid& subGrid() const { return d->Editor.tables.sub; }
};

// A cell as the view's model gives it to editors.
QString cell(GridView* v, int row, int col)
{
    return v->model()->index(row - 1, col).data(Qt::EditRole).toString();
}

QPoint cellCenter(GridView* v, int row, int col)
{
    const QModelIndex i = v->model()->index(row - 1, col);
    v->scrollTo(i);
    return v->visualRect(i).center();
}

void settle()
{
    // Editors commit and close through queued calls.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The widget of the window that has (or gets, once the window is active) the focus.
QWidget* focusOf(QWidget* window)
{
    return window->focusWidget() ? window->focusWidget() : window;
}

void keyToFocus(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(focusOf(window), Qt::Key(key), mods);
}

// Types into a cell as a user does: the first key opens the cell's editor,
// the rest go to the editor, Enter commits.
void typeCell(QWidget* window, GridView* v, int row, int col, const QString& text)
{
    v->setCurrentCell(row, col);
    v->setFocus();
    for (QChar ch : text)
        QTest::keyClick(focusOf(window), ch.toLatin1());
    keyToFocus(window, Qt::Key_Return);
    settle();
}

std::string rowXml(const std::string& topic, const std::string& extra = "")
{
    return "<row Topic=\"" + topic + "\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"2\" Position=\"0\" "
           "Template=\"$VALUE$\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"N\" Time=\"\" Mnemonic=\"\"" + extra + "/>";
}

std::string topicFile(const std::string& pubRows, const std::string& subRows = "")
{
    return "<MQTT_Set_Topic><MQTT_Publish>" + pubRows + "</MQTT_Publish><MQTT_Subscribe>" + subRows
           + "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
}

// Every row of both tables used, hidden columns and line breaks included.
std::string fullFile()
{
    mqtt::TopicTables t;
    for (int r = 1; r <= mqtt::kTopicRows; ++r) {
        const std::string n = std::to_string(r);
        const std::vector<std::pair<int, std::string>> p = {
            {pub::Topic, "site/room" + n + "/temp"}, {pub::Retained, r % 2 ? "Y" : "N"}, {pub::QoS, std::to_string(r % 3)},
            {pub::DataType, "Float"}, {pub::Dimension, "4"}, {pub::Position, std::to_string(r % 1440)},
            {pub::IPAddress, "10.0.0." + std::to_string(r % 250)}, {pub::InputTemplate, "in " + n},
            {pub::Template, r % 5 ? "{\"v\":$VALUE$}" : "first line\r\nsecond <&\"> line"}, {pub::OnChange, "Y"},
            {pub::OnCMD, r % 3 ? "N" : ""}, {pub::OnTimer, "Y"}, {pub::Time, "60000"}, {pub::Mnemonic, " room " + n}};
        for (const auto& [c, v] : p)
            t.pub.setCell(r, c, v);
        const std::vector<std::pair<int, std::string>> s = {
            {sub::Topic, "site/cmd/" + n}, {sub::Retained, "N"}, {sub::QoS, "1"}, {sub::DataType, "Int"},
            {sub::Dimension, "2"}, {sub::Position, std::to_string((2 * r) % 1440)}, {sub::IPAddress, "10.1.0.1"},
            {sub::Port, "502"}, {sub::EthType, r % 2 ? "TCP" : "UDP"}, {sub::InputTemplate, "x"},
            {sub::Template, "$VALUE$"}, {sub::Mnemonic, "set " + n}};
        for (const auto& [c, v] : s)
            t.sub.setCell(r, c, v);
    }
    return mqtt::Topic_File_Xml(t);
}

} // namespace

class MqttSetTopicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullFileLoadsIntoTheViewsAndSavesBackByteIdentical()
    {
        const std::string full = fullFile();
        Opened o(full);
        QCOMPARE(o.d->size(), QSize(1100, 337));
        QCOMPARE(o.d->minimumSize(), QSize(1100, 337));
        // Opened at the top left corner, row numbers in sight.
        QCOMPARE(o.pubView->columnViewportPosition(0), 0);
        QCOMPARE(o.pubView->rowViewportPosition(0), 0);
        QCOMPARE(o.pubView->model()->rowCount(), 1024);
        QCOMPARE(o.pubView->model()->columnCount(), 18);
        QCOMPARE(o.subView->model()->columnCount(), 15);
        QCOMPARE(cell(o.pubView, 1024, pub::N), QString("1024"));
        QCOMPARE(cell(o.pubView, 1024, pub::Topic), QString("site/room1024/temp"));
        QCOMPARE(cell(o.pubView, 5, pub::Template), QString("first line\r\nsecond <&\"> line"));
        // A template of several lines shows on one line; its editors get it whole.
        QCOMPARE(o.pubView->model()->index(4, pub::Template).data().toString(),
                 QString("first line \u21b5 second <&\"> line"));
        QCOMPARE(cell(o.subView, 7, sub::EthType), QString("TCP"));

        // Hidden columns are hidden in the view and kept in the grid.
        const int pubHidden[] = {pub::IPAddress, pub::InputTemplate, pub::Channel, pub::Swap, pub::SwapWord};
        for (int c = 0; c < pub::Count; ++c)
            QCOMPARE(o.pubView->isColumnHidden(c), std::find(std::begin(pubHidden), std::end(pubHidden), c) != std::end(pubHidden));
        for (int c : {int(sub::Retained), int(sub::IPAddress), int(sub::Port), int(sub::EthType),
                      int(sub::InputTemplate), int(sub::Swap), int(sub::SwapWord)})
            QVERIFY(o.subView->isColumnHidden(c));
        QVERIFY(!o.subView->isColumnHidden(sub::Template));
        QCOMPARE(cell(o.pubView, 3, pub::IPAddress), QString("10.0.0.3"));
        QCOMPARE(cell(o.pubView, 3, pub::Swap), QString("N"));
        QCOMPARE(o.tabs()->currentWidget()->objectName(), QString("TS_MQTT_Publish"));
        QCOMPARE(o.tabs()->tabText(1), QString("MQTT Subscribe"));

        // The check of 2048 rows passes; the file is rewritten byte for byte.
        std::filesystem::remove(o.file());
        Click(o.d, "Btn_OK");
        QVERIFY(!o.d->isVisible());
        QVERIFY(o.f.prompter.shown.empty());
        QVERIFY(Read_All(o.file()) == full);
    }

    void eachCellKindThroughItsDelegate()
    {
        Opened o;
        GridView* v = o.pubView;
        QWidget* vp = v->viewport();

        // Check box: a click anywhere in the cell and Space toggle "Y"/"N"; an
        // untouched cell stays empty.
        QTest::mouseClick(vp, Qt::LeftButton, {}, cellCenter(v, 1, pub::Retained));
        QCOMPARE(cell(v, 1, pub::Retained), QString("Y"));
        QTest::mouseClick(vp, Qt::LeftButton, {}, cellCenter(v, 1, pub::Retained) + QPoint(20, 0));
        QCOMPARE(cell(v, 1, pub::Retained), QString("N"));
        v->setCurrentCell(1, pub::OnTimer);
        QTest::keyClick(v, Qt::Key_Space);
        QCOMPARE(cell(v, 1, pub::OnTimer), QString("Y"));
        QCOMPARE(cell(v, 2, pub::Retained), QString());
        QVERIFY(!(v->model()->flags(v->model()->index(0, pub::Retained)) & Qt::ItemIsEditable));

        // List: a drop-down of the listed values only.
        struct ListCase { int col; QStringList items; const char* typed; const char* result; };
        for (const ListCase& c : {ListCase{pub::QoS, {"0", "1", "2"}, "2", "2"},
                                  ListCase{pub::DataType, {"Int", "Float", "String", "Base64"}, "F", "Float"}}) {
            v->setCurrentCell(1, c.col);
            v->setFocus();
            QTest::keyClick(v, Qt::Key_F2);
            auto* box = qobject_cast<QComboBox*>(focusOf(o.d));
            QVERIFY(box);
            QVERIFY(!box->isEditable());
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            QCOMPARE(items, c.items);
            QCOMPARE(box->currentIndex(), -1); // an empty cell selects nothing
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(box, Qt::Key_Return);
            settle();
            QCOMPARE(cell(v, 1, c.col), QString(c.result));
        }
        // Leaving a list without choosing keeps the cell.
        v->setCurrentCell(2, pub::QoS);
        QTest::keyClick(v, Qt::Key_F2);
        keyToFocus(o.d, Qt::Key_Escape);
        settle();
        QCOMPARE(cell(v, 2, pub::QoS), QString());
        QVERIFY(o.d->isVisible()); // Escape in an editor closes the editor, not the dialog

        // Text with suggestions: editable, offering "$VALUE$".
        v->setCurrentCell(1, pub::Template);
        QTest::keyClick(v, Qt::Key_F2);
        auto* suggest = v->findChild<QComboBox*>("CellSuggest");
        QVERIFY(suggest && suggest->isEditable());
        QCOMPARE(suggest->count(), 1);
        QCOMPARE(suggest->itemText(0), QString("$VALUE$"));
        suggest->setCurrentIndex(0);
        keyToFocus(o.d, Qt::Key_Return);
        settle();
        QCOMPARE(cell(v, 1, pub::Template), QString("$VALUE$"));
        typeCell(o.d, v, 2, pub::Template, "{v:$VALUE$}");
        QCOMPARE(cell(v, 2, pub::Template), QString("{v:$VALUE$}"));

        // Number and text cells: plain editors, the first key starts editing.
        typeCell(o.d, v, 1, pub::Dimension, "42");
        QCOMPARE(cell(v, 1, pub::Dimension), QString("42"));
        typeCell(o.d, v, 1, pub::Topic, "a/b c");
        QCOMPARE(cell(v, 1, pub::Topic), QString("a/b c"));
        typeCell(o.d, v, 1, pub::Mnemonic, "hall");
        QCOMPARE(o.pubGrid().cell(1, pub::Mnemonic), std::string("hall"));

        // The row-number column cannot be edited.
        QVERIFY(!(v->model()->flags(v->model()->index(0, 0)) & Qt::ItemIsEditable));
        typeCell(o.d, v, 1, 0, "9");
        QCOMPARE(cell(v, 1, 0), QString("1"));
        QVERIFY(o.f.prompter.shown.empty());
    }

    void rowOperationsWithTheirQuestions()
    {
        Opened o(topicFile(rowXml("A") + rowXml("B") + rowXml("C"), rowXml("S")));
        GridView* v = o.pubView;
        auto topics = [&](std::initializer_list<int> rows) {
            QStringList l;
            for (int r : rows)
                l << cell(v, r, pub::Topic);
            return l;
        };

        // Delete asks 1423 with the row number; No keeps the row.
        v->setCurrentCell(1, pub::Topic);
        o.f.prompter.answers = {Answer::No};
        Click(o.d, "Btn_DelRow");
        QCOMPARE(o.f.prompter.texts(), std::vector<std::string>{"Are you sure to delete the Row number 1"});
        QCOMPARE(o.f.prompter.shown[0].kind, BoxKind::Confirmation);
        QCOMPARE(o.f.prompter.shown[0].buttons, BoxButtons::YesNo);
        QCOMPARE(topics({1, 2, 3}), (QStringList{"A", "B", "C"}));
        o.f.prompter.answers = {Answer::Yes};
        Click(o.d, "Btn_DelRow");
        QCOMPARE(topics({1, 2, 3}), (QStringList{"B", "C", ""}));
        QCOMPARE(cell(v, 1, 0), QString("1")); // row numbers never move

        // Insert opens an empty row at the current row, without a question.
        o.f.prompter.shown.clear();
        v->setCurrentCell(2, pub::Topic);
        Click(o.d, "Btn_InsRow");
        QCOMPARE(topics({1, 2, 3}), (QStringList{"B", "", "C"}));
        QCOMPARE(cell(v, 2, pub::OnChange), QString());
        QVERIFY(o.f.prompter.shown.empty());

        // The same from the keys: Insert, Delete with its question.
        v->setCurrentCell(1, pub::Topic);
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Insert);
        QCOMPARE(topics({1, 2, 3, 4}), (QStringList{"", "B", "", "C"}));
        o.f.prompter.answers = {Answer::Yes};
        QTest::keyClick(v, Qt::Key_Delete);
        QCOMPARE(o.f.prompter.texts().back(), std::string("Are you sure to delete the Row number 1"));
        QCOMPARE(topics({1, 2, 3}), (QStringList{"B", "", "C"}));

        // Insert and delete on the last row empty it.
        o.pubGrid().setCell(1024, pub::Topic, "last");
        v->setCurrentCell(1024, pub::Topic);
        Click(o.d, "Btn_InsRow");
        QCOMPARE(cell(v, 1024, pub::Topic), QString());
        o.pubGrid().setCell(1024, pub::Topic, "last");
        o.f.prompter.answers = {Answer::Yes};
        Click(o.d, "Btn_DelRow");
        QCOMPARE(cell(v, 1024, pub::Topic), QString());
        QCOMPARE(cell(v, 1023, pub::Topic), QString());

        // Copy row 1 (hidden columns included) and paste it into the empty row 2:
        // no question. Into the used row 3: question 1700, No keeps it, Yes overwrites.
        o.pubGrid().setCell(1, pub::IPAddress, "10.0.0.9");
        v->setCurrentCell(1, pub::QoS);
        Click(o.d, "Btn_CopyRow");
        QVERIFY(o.d->Editor.Do_Copy_Pub && !o.d->Editor.Do_Copy_Sub);
        o.f.prompter.shown.clear();
        v->setCurrentCell(2, pub::Topic);
        Click(o.d, "Btn_PasteRow");
        QVERIFY(o.f.prompter.shown.empty());
        QCOMPARE(cell(v, 2, pub::Topic), QString("B"));
        QCOMPARE(cell(v, 2, pub::IPAddress), QString("10.0.0.9"));
        QCOMPARE(cell(v, 2, 0), QString("2"));
        v->setCurrentCell(3, pub::Topic);
        o.f.prompter.answers = {Answer::No};
        Click(o.d, "Btn_PasteRow");
        QCOMPARE(o.f.prompter.texts(), std::vector<std::string>{"Row Already used. Do you want to overwrite the values?"});
        QCOMPARE(cell(v, 3, pub::Topic), QString("C"));
        o.f.prompter.answers = {Answer::Yes};
        Click(o.d, "Btn_PasteRow");
        QCOMPARE(cell(v, 3, pub::Topic), QString("B"));

        // Ctrl+C / Ctrl+V copy and paste the whole row.
        o.pubGrid().setCell(5, pub::Topic, "E");
        o.pubGrid().setCell(5, pub::Mnemonic, "five");
        v->setCurrentCell(5, pub::Mnemonic);
        v->setFocus();
        QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
        v->setCurrentCell(6, pub::Topic);
        QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(cell(v, 6, pub::Topic), QString("E"));
        QCOMPARE(cell(v, 6, pub::Mnemonic), QString("five"));

        // A row copied in Publish is refused in Subscribe with 1702; the
        // subscribe table is untouched.
        o.tabs()->setCurrentIndex(1);
        QCOMPARE(o.d->Visible_Grid(), o.subView);
        o.subView->setCurrentCell(2, sub::Topic);
        o.f.prompter.shown.clear();
        Click(o.d, "Btn_PasteRow");
        QCOMPARE(o.f.prompter.texts(), std::vector<std::string>{"Error!!! Copy a valid row before Paste it"});
        QCOMPARE(o.f.prompter.shown[0].kind, BoxKind::Error);
        QCOMPARE(cell(o.subView, 2, sub::Topic), QString());

        // The context menu holds the four operations of the buttons, acting on its table.
        QStringList menu;
        for (QAction* a : o.subView->actions())
            menu << a->text();
        QCOMPARE(menu, (QStringList{"Delete Row", "Insert Row", "Copy Row", "Paste Row"}));
        QCOMPARE(o.subView->contextMenuPolicy(), Qt::ActionsContextMenu);
        o.subView->setCurrentCell(1, sub::Topic);
        o.subView->findChild<QAction*>("Act_InsRow")->trigger();
        QCOMPARE(cell(o.subView, 2, sub::Topic), QString("S"));
        QCOMPARE(cell(o.subView, 1, sub::Topic), QString());
    }

    void okWithAFailingRowShowsItsMessageAndThatRow()
    {
        struct Case {
            const char* name;
            std::string pubRows, subRows;
            const char* message;
            int page, row;
        };
        std::string seven;
        for (int r = 1; r <= 7; ++r)
            seven += rowXml("p" + std::to_string(r));
        seven.replace(seven.rfind("Dimension=\"2\""), 13, "Dimension=\"3\"");
        const Case cases[] = {
            {"publish row 7", seven, rowXml("s"),
             "Error row 7!! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8", 0, 7},
            {"subscribe row 2", rowXml("p"), rowXml("s1") + "<row Topic=\"s2\" Retained=\"N\" QoS=\"0\" Mnemonic=\"\"/>",
             "Error row 2!! [MQTT Subscribe] Data Type must be selected", 1, 2},
        };
        for (const Case& c : cases) {
            Opened o(topicFile(c.pubRows, c.subRows));
            const std::string before = Read_All(o.file());
            Click(o.d, "Btn_OK");
            QVERIFY2(o.d->isVisible(), c.name);
            QCOMPARE(o.f.prompter.texts(), std::vector<std::string>{c.message});
            QCOMPARE(o.f.prompter.shown[0].kind, BoxKind::Error);
            QCOMPARE(Read_All(o.file()), before);
            QCOMPARE(o.tabs()->currentIndex(), c.page);
            GridView* v = c.page == 0 ? o.pubView : o.subView;
            QCOMPARE(v->currentGridRow(), c.row);
            QVERIFY(v->selectionModel()->isRowSelected(c.row - 1, {}));
            // The row is in sight.
            QVERIFY(v->viewport()->rect().intersects(v->visualRect(v->currentIndex())));
        }
    }

    void rowsAfterAGapAreAskedAbout()
    {
        Opened o(topicFile(rowXml("A")));
        o.pubGrid().setCell(3, pub::Topic, "below the gap");
        o.pubView->gridModel()->rowsChanged(3, 3);
        const std::string before = Read_All(o.file());
        const std::string question =
            "[MQTT Publish] Rows after row 1 will not be saved, because the Topic of the next row is empty. Save anyway?";

        // No keeps the dialog open on the first row after the used ones.
        o.f.prompter.answers = {Answer::No};
        Click(o.d, "Btn_OK");
        QVERIFY(o.d->isVisible());
        QCOMPARE(o.f.prompter.texts(), std::vector<std::string>{question});
        QCOMPARE(o.f.prompter.shown[0].buttons, BoxButtons::YesNo);
        QCOMPARE(Read_All(o.file()), before);
        QCOMPARE(o.pubView->currentGridRow(), 2);

        // Yes saves the used rows only.
        o.f.prompter.answers = {Answer::Yes};
        Click(o.d, "Btn_OK");
        QVERIFY(!o.d->isVisible());
        mqtt::TopicTables rowA;
        mqtt::Load_Topic_Xml(topicFile(rowXml("A")), rowA);
        QCOMPARE(Read_All(o.file()), mqtt::Topic_File_Xml(rowA));
        o.d->FormShow();
        QCOMPARE(cell(o.pubView, 3, pub::Topic), QString());
    }

    void writeFailureKeepsTheDialogOpen()
    {
        Opened o;
        typeCell(o.d, o.pubView, 1, pub::Topic, "t");
        o.pubGrid().setCell(1, pub::DataType, "Int");
        o.pubGrid().setCell(1, pub::Dimension, "1");
        o.pubGrid().setCell(1, pub::Position, "0");
        // A folder in the file's place cannot be replaced.
        std::filesystem::create_directories(o.file() / "inner");
        Click(o.d, "Btn_OK");
        QVERIFY(o.d->isVisible());
        QCOMPARE(o.f.prompter.shown.size(), size_t(1));
        QCOMPARE(o.f.prompter.shown[0].kind, BoxKind::Error);
        QCOMPARE(cell(o.pubView, 1, pub::Topic), QString("t"));
    }

    void cancelEscapeAndTheCloseBoxDiscard()
    {
        Opened o(topicFile(rowXml("kept")));
        const std::string before = Read_All(o.file());
        auto edit = [&] {
            typeCell(o.d, o.pubView, 1, pub::Topic, "changed");
            QCOMPARE(cell(o.pubView, 1, pub::Topic), QString("changed"));
        };
        edit();
        o.f.prompter.answers = {Answer::Yes};
        Click(o.d, "Btn_Cancel");
        QVERIFY(!o.d->isVisible());
        for (int way = 0; way < 2; ++way) {
            o.d->FormShow(); // every showing reloads
            o.d->show();
            QVERIFY(QTest::qWaitForWindowExposed(o.d));
            QCOMPARE(cell(o.pubView, 1, pub::Topic), QString("kept"));
            edit();
            o.f.prompter.answers = {Answer::Yes}; // the edits may go
            if (way == 0) {
                o.pubView->setFocus();
                QTest::keyClick(o.pubView, Qt::Key_Escape);
            } else {
                o.d->close();
            }
            QVERIFY(!o.d->isVisible());
        }
        QCOMPARE(o.f.prompter.texts(),
                 std::vector<std::string>(3, "The MQTT topics have been changed. Exit without saving them?"));
        QCOMPARE(Read_All(o.file()), before);
    }

    void faultyFileShowsItsErrorAndKeepsTheRowsReadBefore()
    {
        Opened o(topicFile(rowXml("one") + rowXml("two") + "<row Topic=\"three\" Retained=\"N\" QoS=\"0\"/>" + rowXml("four")));
        QCOMPARE(o.f.prompter.shown.size(), size_t(1));
        const std::string text = o.f.prompter.shown[0].text;
        QVERIFY2(text.find("Row 3 of MQTT_Publish") != std::string::npos, text.c_str());
        QVERIFY2(text.find("has no attribute Mnemonic") != std::string::npos, text.c_str());
        QVERIFY(text.find(o.f.Msg(1621)) != std::string::npos);
        QCOMPARE(cell(o.pubView, 1, pub::Topic), QString("one"));
        QCOMPARE(cell(o.pubView, 2, pub::Topic), QString("two"));
        QCOMPARE(cell(o.pubView, 3, pub::Topic), QString());
    }

    void enterKeyAndHeaderDoubleClick()
    {
        Opened o;
        GridView* v = o.pubView;
        auto current = [&] { return QPoint(v->currentGridRow(), v->currentIndex().column()); };

        // Option off: Enter opens the cell's editor and never reaches OK.
        v->setCurrentCell(1, pub::Topic);
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Return);
        QVERIFY(v->isEditing());
        QTest::keyClicks(focusOf(o.d), "x");
        keyToFocus(o.d, Qt::Key_Return);
        settle();
        QCOMPARE(cell(v, 1, pub::Topic), QString("x"));
        QCOMPARE(current(), QPoint(1, pub::Topic));
        QVERIFY(o.d->isVisible());

        // Option on: Enter moves right over the shown columns, then to the next
        // row, and from the last row to row 1; inside an editor it commits first.
        o.f.shell.settings.enable_jump_field_tables = true;
        v->setCurrentCell(1, pub::Position);
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(current(), QPoint(1, pub::Template)); // IP Address and Input Template are hidden
        v->setCurrentCell(1, pub::Mnemonic);
        QTest::keyClick(v, Qt::Key_Enter);
        QCOMPARE(current(), QPoint(2, pub::Topic));
        v->setCurrentCell(1024, pub::Mnemonic);
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(current(), QPoint(1, pub::Topic));
        QTest::keyClick(v, Qt::Key_A);
        QVERIFY(v->isEditing());
        keyToFocus(o.d, Qt::Key_B);
        keyToFocus(o.d, Qt::Key_Return);
        settle();
        QCOMPARE(cell(v, 1, pub::Topic), QString("ab"));
        QCOMPARE(current(), QPoint(1, pub::Retained));
        QVERIFY(!v->isEditing());
        QVERIFY(o.d->isVisible());

        // Header hints from the hint lists; none over the row numbers.
        QCOMPARE(v->model()->headerData(pub::Topic, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Insert the MQTT Topic"));
        QCOMPARE(o.subView->model()->headerData(sub::Mnemonic, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Description of MQTT Topic"));
        QVERIFY(v->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isNull());
        QCOMPARE(o.d->Hint_MQTT_Set_Topic_Pub.size(), size_t(17));
        QCOMPARE(o.d->Hint_MQTT_Set_Topic_Sub.size(), size_t(14));

        // A double-click on a header sizes the column to its widest text when
        // the option is on, and on a data cell never.
        o.pubGrid().setCell(3, pub::Mnemonic, std::string(80, 'W'));
        QHeaderView* header = v->horizontalHeader();
        const int col = pub::Position;
        o.pubGrid().setCell(4, col, std::string(60, 'M'));
        const int before = v->columnWidth(col);
        const QPoint onHeader(header->sectionViewportPosition(col) + before / 2, header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, onHeader);
        QCOMPARE(v->columnWidth(col), before);
        o.f.shell.settings.Double_Click_Auto_Size = true;
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cellCenter(v, 4, col));
        settle();
        QCOMPARE(v->columnWidth(col), before);
        if (v->isEditing())
            keyToFocus(o.d, Qt::Key_Escape);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, onHeader);
        const int wide = v->fontMetrics().horizontalAdvance(QString(60, 'M'));
        QVERIFY2(v->columnWidth(col) >= wide && v->columnWidth(col) < wide + 30,
                 qPrintable(QString::number(v->columnWidth(col))));
    }

    void templateEditorRoundTrip()
    {
        Opened o(topicFile(rowXml("A")));
        GridView* v = o.pubView;
        auto* t = o.f.main().Topic_Template_Dialog();
        QVERIFY(t);
        QCOMPARE(t->size(), QSize(635, 396));

        // Double-click in a Template cell: a two-line template typed and confirmed.
        QString caption, desc, keyword, description;
        QWidget* focus = nullptr;
        On_Next_Modal([&](QDialog* d) {
            caption = d->windowTitle();
            desc = d->findChild<QLabel*>("L_SW_Desc")->text();
            auto* keys = d->findChild<QTableWidget*>("ASG_Keywords");
            keyword = keys->item(0, 0)->text();
            description = keys->item(0, 1)->text();
            focus = d->focusWidget();
            auto* editor = d->findChild<QPlainTextEdit*>("RE_TopicTemplate");
            QCOMPARE(editor->toPlainText(), QString("$VALUE$"));
            editor->selectAll();
            QTest::keyClicks(editor, "line1");
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, "v=");
            // A double-click on a keyword puts it at the cursor.
            const QRect r = keys->visualItemRect(keys->item(0, 0));
            QTest::mouseClick(keys->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(keys->viewport(), Qt::LeftButton, {}, r.center());
            Click(d, "Btn_OK");
        });
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cellCenter(v, 1, pub::Template));
        QCOMPARE(caption, QString("Set Template"));
        QCOMPARE(desc, QString("Set Template"));
        QCOMPARE(keyword, QString("$VALUE$"));
        QCOMPARE(description.toStdString(), o.f.Msg(1620));
        QCOMPARE(focus ? focus->objectName() : QString(), QString("RE_TopicTemplate"));
        QCOMPARE(cell(v, 1, pub::Template), QString("line1\r\nv=$VALUE$"));
        QVERIFY(!v->isEditing()); // no cell editor after it

        // Cancel leaves the cell as it was, whatever was typed.
        On_Next_Modal([&](QDialog* d) {
            QTest::keyClicks(d->findChild<QPlainTextEdit*>("RE_TopicTemplate"), "more");
            Click(d, "Btn_Cancel");
        });
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cellCenter(v, 1, pub::Template));
        QCOMPARE(cell(v, 1, pub::Template), QString("line1\r\nv=$VALUE$"));

        // OK without a change gives the text back byte for byte; typing in a
        // multi-line cell opens the editor too, since one line cannot hold it.
        o.pubGrid().setCell(1, pub::Template, "a\nb\r\nc");
        v->setCurrentCell(1, pub::Template);
        v->setFocus();
        QTest::keyClick(v, Qt::Key_X); // the editor opens once this key is done with
        QString shown;
        On_Next_Modal([&](QDialog* d) {
            shown = d->findChild<QPlainTextEdit*>("RE_TopicTemplate")->toPlainText();
            Click(d, "Btn_OK");
        });
        settle();
        QCOMPARE(shown, QString("a\nb\nc"));
        QVERIFY(!v->isEditing());
        QCOMPARE(cell(v, 1, pub::Template), QString("a\nb\r\nc"));

        // Saved and read again, the line breaks are kept.
        o.pubGrid().setCell(1, pub::Template, "line1\r\nv=$VALUE$");
        Click(o.d, "Btn_OK");
        QVERIFY(!o.d->isVisible());
        o.d->FormShow();
        QCOMPARE(cell(v, 1, pub::Template), QString("line1\r\nv=$VALUE$"));

        // The subscribe Template column opens it as well; other columns do not.
        o.d->show();
        o.tabs()->setCurrentIndex(1);
        bool opened = false;
        On_Next_Modal([&](QDialog* d) {
            opened = d->objectName() == "TFTopicTemplate";
            Click(d, "Btn_Cancel");
        });
        QTest::mouseDClick(o.subView->viewport(), Qt::LeftButton, {}, cellCenter(o.subView, 1, sub::Template));
        QVERIFY(opened);
        QVERIFY(!o.d->ACG_MQTT_DblClickCell(o.subView, 1, sub::Topic));
    }

    void languageChange()
    {
        Opened o;
        auto& w = o.f.main();
        std::string language = "Deutsch";
        o.f.shell.messages.Load_Language(o.f.dir() / "LANGUAGE", language);
        w.Change_Language();
        QCOMPARE(o.d->windowTitle().toStdString(), o.f.Msg(1400));
        QCOMPARE(ui::Plain_Text(o.d->findChild<QPushButton*>("Btn_DelRow")->text()), QString("Zeile löschen"));
        // Each button its own hint; the row actions take the row buttons' texts.
        QCOMPARE(o.d->findChild<QPushButton*>("Btn_OK")->toolTip().toStdString(), o.f.Msg(1408));
        QCOMPARE(o.d->findChild<QPushButton*>("Btn_Cancel")->toolTip().toStdString(), o.f.Msg(1409));
        QCOMPARE(o.d->findChild<QPushButton*>("Btn_PasteRow")->toolTip().toStdString(), o.f.Msg(1413));
        QCOMPARE(o.subView->actions().at(3)->text().toStdString(), o.f.Msg(1407));
        QCOMPARE(o.pubView->model()->headerData(pub::DataType, Qt::Horizontal).toString(), QString("Datentyp"));
        QCOMPARE(o.tabs()->tabText(0).toStdString(), o.f.Msg(1433));
        // Every header shows whole.
        for (GridView* v : {o.pubView, o.subView})
            for (int c = 0; c + 1 < v->model()->columnCount(); ++c) {
                if (v->isColumnHidden(c))
                    continue;
                const QString h = v->model()->headerData(c, Qt::Horizontal).toString();
                QVERIFY2(v->columnWidth(c) >= v->horizontalHeader()->fontMetrics().horizontalAdvance(h), qPrintable(h));
            }

        // The template editor keeps the language of the start, except its
        // caption and description.
        auto* t = o.f.main().Topic_Template_Dialog();
        t->FormShow();
        QCOMPARE(t->windowTitle().toStdString(), o.f.Msg(1601));
        QCOMPARE(t->findChild<QLabel*>("L_SW_Desc")->text().toStdString(), o.f.Msg(1603));
        QCOMPARE(ui::Plain_Text(t->findChild<QPushButton*>("Btn_Cancel")->text()), QString("Cancel"));
        QCOMPARE(t->findChild<QLabel*>("L_List_Keywords")->text(), QString("List of keywords"));
    }

    void endToEndFromTheMainWindowToBank3()
    {
        UiFixture f;
        std::filesystem::create_directories(f.projects() / "Plant");
        auto& w = f.Start();
        On_Next_Modal([](QDialog* d) {
            auto* list = d->findChild<QListWidget*>("ListBox1");
            list->setCurrentRow(0);
            Click(d, "Btn_OK");
        });
        Click(&w, "Btn_Open");
        QCOMPARE(f.shell.workspace.Project_Name, std::string("Plant"));

        bool saved = false;
        On_Next_Modal([&](QDialog* d) {
            auto* v = d->findChild<GridView*>("ACG_Pub");
            typeCell(d, v, 1, pub::Topic, "plant/hall/temperature");
            typeCell(d, v, 1, pub::QoS, "1");
            typeCell(d, v, 1, pub::DataType, "F");
            typeCell(d, v, 1, pub::Dimension, "4");
            typeCell(d, v, 1, pub::Position, "12");
            typeCell(d, v, 1, pub::Template, "{\"t\":$VALUE$}");
            v->setCurrentCell(1, pub::OnChange);
            QTest::keyClick(v, Qt::Key_Space);
            typeCell(d, v, 1, pub::Mnemonic, "Hall");
            Click(d, "Btn_OK");
            saved = !d->isVisible();
        });
        Click(&w, "Btn_MQTT_Set_Topic");
        QVERIFY2(f.prompter.shown.empty(), f.prompter.shown.empty() ? "" : f.prompter.shown[0].text.c_str());
        QVERIFY(saved);

        // Step 5 compiles the banks before its dialog opens; the dialog is left.
        QString updateDialog;
        On_Next_Modal([&](QDialog* d) {
            updateDialog = d->objectName();
            d->reject();
        });
        Click(&w, "Btn_CreateBin");
        QCOMPARE(updateDialog, QString("TFBoot"));
        const image::InspectReport r = image::Inspect_Bank_Files(f.shell.workspace.Project_Dir);
        QVERIFY2(r.Ok(), r.Problems.empty() ? "" : r.Problems[0].c_str());
        QCOMPARE(r.MQTT.Publish_Topic_Count, 1u);
        const image::TMQTT_Publish_Data& p = r.MQTT.Publish_Data.at(0);
        QCOMPARE(p.Publish_Topic.CString, std::string("plant/hall/temperature"));
        QCOMPARE(p.QoS, 1u);
        QCOMPARE(p.Position, 12u);
        QCOMPARE(p.Length, uint16_t(4));
        QCOMPARE(p.Type_Data, uint16_t(image::Data_Type_Code("Float")));
        QCOMPARE(p.Output_Template, std::string("{\"t\":$VALUE$}"));
        QCOMPARE(p.Description, std::string("Hall"));
        QCOMPARE(p.Options, image::kPublishOnChange);
    }

    void escapeClosesAnOpenEditorAloneAndChangedTablesAsk()
    {
        const std::string ask = "The MQTT topics have been changed. Exit without saving them?";
        {
            // Unchanged tables close without a question.
            Opened o(topicFile(rowXml("a/b")));
            QTest::keyClick(o.d, Qt::Key_Escape);
            QVERIFY(!o.d->isVisible());
            QVERIFY(o.f.prompter.shown.empty());
        }
        Opened o(topicFile(rowXml("a/b")));
        GridView* v = o.pubView;
        // Escape in an open drop-down or cell editor closes only that editor.
        for (int col : {pub::QoS, pub::Topic}) {
            v->setCurrentCell(1, col);
            v->setFocus();
            QTest::keyClick(v, Qt::Key_F2);
            QWidget* editor = focusOf(o.d);
            QVERIFY(editor != v);
            QTest::keyClick(editor, Qt::Key_Escape);
            settle();
            QVERIFY2(o.d->isVisible(), "Escape in a cell editor closed the dialog");
            QVERIFY(!v->isEditing());
            QVERIFY(o.f.prompter.shown.empty());
        }
        typeCell(o.d, v, 2, pub::Topic, "c/d");
        QCOMPARE(cell(v, 2, pub::Topic), QString("c/d"));
        const std::function<void()> ways[] = {[&] { QTest::keyClick(focusOf(o.d), Qt::Key_Escape); },
                                              [&] { Click(o.d, "Btn_Cancel"); }, [&] { o.d->close(); }};
        for (const auto& leave : ways) {
            o.f.prompter.shown.clear();
            leave(); // unanswered: No, the default, keeps the rows
            QVERIFY(o.d->isVisible());
            QCOMPARE(o.f.prompter.texts(), std::vector<std::string>{ask});
            QVERIFY(o.f.prompter.shown[0].defaultNo);
            QCOMPARE(cell(v, 2, pub::Topic), QString("c/d"));
        }
        o.f.prompter.answers = {Answer::Yes};
        Click(o.d, "Btn_Cancel");
        QVERIFY(!o.d->isVisible());
        QVERIFY(Read_All(o.file()) == topicFile(rowXml("a/b")));
    }

    void okShowsTheCheckErrorsOfTheTopicsAndSavesOnlyWhenChosen()
    {
        // A wildcard in a published topic: a broker refuses it.
        const std::string before = topicFile(rowXml("a/b") + rowXml("c/d"));
        Opened o(before);
        o.pubGrid().setCell(2, pub::Topic, "c/#");
        o.pubView->setCurrentCell(1, pub::Topic);
        QString level;
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->objectName(), QString("TFLint_Findings"));
            auto* table = d->findChild<QTableWidget*>("ACG_Findings");
            QVERIFY(table->rowCount() >= 1);
            level = table->item(0, 0)->text();
            QVERIFY(table->item(0, 1)->text().startsWith("MQTT_Set_Topic.xml, publish row 2"));
            Click(d, "Btn_Cancel"); // Back
        });
        Click(o.d, "Btn_OK");
        QCOMPARE(level, QString("Error"));
        QVERIFY(o.d->isVisible());
        QVERIFY(Read_All(o.file()) == before);

        // A double-click on the finding goes back to its row.
        On_Next_Modal([&](QDialog* d) {
            auto* table = d->findChild<QTableWidget*>("ACG_Findings");
            const QPoint at = table->visualItemRect(table->item(0, 2)).center();
            // A double-click as the system delivers it: a press, then the double-click.
            QTest::mousePress(table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        });
        Click(o.d, "Btn_OK");
        QVERIFY(o.d->isVisible());
        QCOMPARE(o.pubView->currentIndex().row(), 1);
        QCOMPARE(o.pubView->currentIndex().column(), int(pub::Topic));

        On_Next_Modal([](QDialog* d) { Click(d, "Btn_Update_Anyway"); }); // Save anyway
        Click(o.d, "Btn_OK");
        QVERIFY(!o.d->isVisible());
        QVERIFY(Read_All(o.file()).find("Topic=\"c/#\"") != std::string::npos);
    }

    void homeGoesToTheFirstEditableColumn()
    {
        Opened o(topicFile(rowXml("a/b")));
        GridView* v = o.pubView;
        v->setCurrentCell(1, pub::Template);
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Home);
        QCOMPARE(v->currentIndex().column(), int(pub::Topic));
        QCOMPARE(v->currentIndex().row(), 0);
    }
};

QTEST_MAIN(MqttSetTopicTest)
#include "MqttSetTopicTest.moc"
