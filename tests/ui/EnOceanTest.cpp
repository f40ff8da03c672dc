// Step 3: the EnOcean access editor and its device and variable dialogs,
// driven by objectName with the shipped EEP catalogue; questions and errors
// are answered and recorded by the scripted prompter.
#include "UiTestSupport.h"

#include "enocean/EnOceanFile.h"
#include "image/DeviceImage.h"
#include "image/Inspector.h"
#include "ui/TFEnOcean_Device.h"
#include "ui/TFEnOcean_SetAccess2.h"
#include "ui/TFEnOcean_Variable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

using namespace fabrello;
using namespace fabrello::test;

namespace {

// Box texts compared verbatim, spelling and capitals included, with what the scripted prompter
// recorded; a different wording in the editor fails the checks.
const std::string kSelectDevice = "Error!! Insert or select one EnOcean Device";
const std::string kRemoveEepAndVars = "Do you really want to remove the selected EEP and all its Variables?";
const std::string kRemoveEep = "Do you really want to remove the selected EEP?";
const std::string kRemoveVarsOfEep = "Do You really want to remove the variables for this EEP?";
const std::string kNoSpace = "Error!! No more space for EEP";
const std::string kDuplicate = "Error!! Variable already inserted in EEP";

// The first text shown, for failure messages ("" when none was shown).
const char* First(const RecordingPrompter& p)
{
    // Returns a pointer into the first recorded text, valid until shown changes; QVERIFY2 uses it
    // at once as the failure message.
    return p.shown.empty() ? "" : p.shown[0].text.c_str();
}

// An EEP and one of its variables, by numbers and data name.
struct Eep {
    // Catalogue numbers of an EEP; Choose turns them into combo-box indices through the catalogue.
    int32_t rorg, func, type;
};
// 0xA5, 0x02, 0x05 is the EEP that kOneDevice stores as RorgNum 165, FuncNum 2, TypeNum 5; 0xF6 is
// its second EEP, RorgNum 246.
const Eep kTemp{0xA5, 0x02, 0x05};   // temperature sensor 0 to +40
const Eep kRocker{0xF6, 0x02, 0x01}; // rocker switch

// A program folder with the shipped languages and catalogue and the project P active.
struct Step3 {
    UiFixture f;
    ui::TFEnOcean_SetAccess2* ed = nullptr;

    // Builds the program folder before Start: the shipped eep.xml under CAT_EnOcean, project P
    // with its bin folder, and EnOcean.xml only when enOceanXml is not empty, so the default
    // constructor gives a project without the file. The editor is fetched but not shown; Open
    // shows it.
    explicit Step3(const std::string& enOceanXml = "", const std::string& language = "English")
    {
        std::filesystem::create_directories(f.dir() / "CAT_EnOcean");
        std::filesystem::copy_file(std::filesystem::path(FABRELLO_SOURCE_DIR) / "resources/CAT_EnOcean/eep.xml",
                                   f.dir() / "CAT_EnOcean/eep.xml");
        std::filesystem::create_directories(project() / "bin");
        if (!enOceanXml.empty())
            Write_All(file(), enOceanXml);
        Write_Settings(f.dir(), "P", language);
        f.Start();
        ed = f.main().EnOcean_Dialog();
    }
    // Only hides the editor; ed stays null when the fixture never got one.
    ~Step3()
    {
        if (ed)
            ed->hide();
    }

    std::filesystem::path project() const { return f.projects() / "P"; }
    std::filesystem::path file() const { return project() / "EnOcean.xml"; }
    // The catalogue the program loaded at Start from the copied eep.xml; its indices are the ones
    // the dialogs' boxes use.
    const enocean::TCatalog_EnOcean& cat() { return f.main().Catalog(); }
    enocean::EnOceanAccessEditor& editor() { return ed->Editor(); }

    // The editor shown without blocking, as the step shows it.
    void Open()
    {
        // On failure QVERIFY returns from this helper, not from the test. The test then goes on
        // with a window that was never exposed and fails on its own checks.
        ed->FormShow();
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed));
    }

    QListWidget* list() { return ed->findChild<QListWidget*>("LB_ID_Devices_List"); }
    QTreeWidget* tree() { return ed->findChild<QTreeWidget*>("TW_UniSmart_EEP"); }
    QTableWidget* grid() { return ed->findChild<QTableWidget*>("ASG_EEP_Var"); }

    void SelectDevice(int row) { list()->setCurrentRow(row); }
    // Chooses a node of the tree: the EEP node k, or its variable j.
    void SelectNode(int k, int j = -1)
    {
        // Top-level item 0 is the device's EEP list node; its children are the EEPs, and theirs
        // are the variables. For example, SelectNode(0, 0) chooses the first variable of the first
        // EEP, and SelectNode(1) chooses the second EEP.
        QTreeWidgetItem* node = tree()->topLevelItem(0)->child(k);
        tree()->setCurrentItem(j < 0 ? node : node->child(j));
    }

    // Adds a device through the device dialog.
    void AddDevice(const QString& id, int secType = 0)
    {
        // The handler captures id and secType by reference. This holds because the handler runs
        // while Click has the device dialog open, before AddDevice returns.
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->objectName(), QString("TFEnOcean_Device"));
            d->findChild<QLineEdit*>("E_DevEnOcean_ID")->setText(id);
            d->findChild<QComboBox*>("CB_DevEnOcean_SecType")->setCurrentIndex(secType);
            Click(d, "Btn_OK");
        });
        Click(ed, "Btn_Add_Device");
    }

    // Chooses in the variable dialog; a negative number leaves that box as it is.
    void Choose(QDialog* d, const Eep& e, int kase, const std::string& data, const QString& position)
    {
        auto box = [d](const char* name) { return d->findChild<QComboBox*>(name); };
        // Indices come from the catalogue and are looked up before any box changes.
        const int r = cat().Get_RorgNum_Index(e.rorg);
        const int fu = cat().Get_FuncNum_Index(e.rorg, e.func);
        const int t = cat().Get_TypeNum_Index(e.rorg, e.func, e.type);
        // When the dialog disables Rorg, as when modifying a variable, neither Rorg nor Func is
        // set; Type is checked on its own.
        if (box("CB_EEP_Rorg")->isEnabled()) {
            box("CB_EEP_Rorg")->setCurrentIndex(r);
            box("CB_EEP_Func")->setCurrentIndex(fu);
        }
        if (box("CB_EEP_Type")->isEnabled())
            box("CB_EEP_Type")->setCurrentIndex(t);
        // A negative kase leaves case and variable as the dialog filled them, which the EEP-modify
        // path needs. A null QString() position leaves the field alone, while an empty string
        // would clear it.
        if (kase >= 0) {
            box("CB_Var_Case")->setCurrentIndex(kase);
            box("CB_Var_Variable")->setCurrentIndex(
                cat().Get_DataField_Index(e.rorg, e.func, e.type, kase, data));
        }
        if (!position.isNull())
            d->findChild<QLineEdit*>("E_Var_Position")->setText(position);
    }

    // Presses a variable button; the dialog (if it opens) gets these choices and OK.
    void Variable(const char* button, const Eep& e, int kase, const std::string& data, const QString& position)
    {
        // Copies of the arguments and this are captured, so the handler uses its own values rather
        // than the caller's locals.
        On_Next_Modal([=, this](QDialog* d) {
            QCOMPARE(d->objectName(), QString("TFEnOcean_Variable"));
            Choose(d, e, kase, data, position);
            Click(d, "Btn_OK");
        });
        Click(ed, button);
    }

    // Texts of all tree items in depth-first order, each node before its children. With one EEP
    // holding one variable, it yields the list node, the EEP node and the variable node, in that
    // order.
    std::vector<std::string> TreeTexts()
    {
        std::vector<std::string> out;
        // std::function lets the lambda call itself by name, which a plain auto lambda cannot do.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
            out.push_back(i->text(0).toStdString());
            for (int c = 0; c < i->childCount(); ++c)
                walk(i->child(c));
        };
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            walk(tree()->topLevelItem(i));
        return out;
    }
};

// A device with the demo's temperature EEP and one variable at position 10.
const char* const kOneDevice =
    "<EnOcean><DevicesList><Device Id=\"0x01\" Secure_Type=\"0\" Key=\"\" RollCode=\"\" RollCodeAlg=\"0\" "
    "RollCodeTx=\"0\" CMACAlg=\"0\" DataCript=\"0\" PTM=\"0\"><UnidirectionalList><RorgFuncType RorgNum=\"165\" "
    "FuncNum=\"2\" TypeNum=\"5\"><VariablesList><Variable CaseInd=\"0\" Data=\"Temperature\" BitOffs=\"16\" "
    "BitSize=\"8\" Position=\"10\" BitStart=\"0\"/></VariablesList></RorgFuncType><RorgFuncType RorgNum=\"246\" "
    "FuncNum=\"2\" TypeNum=\"1\"><VariablesList/></RorgFuncType></UnidirectionalList><SmartACKList/><Remote/>"
    "</Device></DevicesList></EnOcean><!--SW_VERSION = 1.000-->";

} // namespace

class EnOceanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks size, title, labels, tooltips, the hidden Scan button and the tabs: of the three,
    // only tab 0, Unidirectional, is visible.
    void surfaceTextsAndTheHiddenTabs()
    {
        Step3 s;
        s.Open();
        QCOMPARE(s.ed->size(), QSize(1150, 410));
        QCOMPARE(s.ed->windowTitle(), QString("EnOcean Set Access"));
        QCOMPARE(s.ed->findChild<QLabel*>("L_SW_Code")->text(), QString("REVOR"));
        QCOMPARE(s.ed->findChild<QLabel*>("L_ID_Devices_List")->text(), QString("ID Devices List"));
        QVERIFY(!s.ed->findChild<QPushButton*>("Btn_Scan")->isVisible());
        auto* tabs = s.ed->findChild<QTabBar*>("CT_Uni_Smart_Remote");
        QCOMPARE(tabs->tabText(0), QString("Unidirectional"));
        QVERIFY(tabs->isTabVisible(0));
        QVERIFY(!tabs->isTabVisible(1));
        QVERIFY(!tabs->isTabVisible(2));
        struct Hint { const char* name; const char* text; };
        for (const Hint& h : {Hint{"Btn_Add_Device", "Add EnOcean Device"}, Hint{"Btn_Modify_Device", "Modify Enocean Device"},
                              Hint{"Btn_Remove_Variable", "Remove EnOcean Variable"},
                              Hint{"Btn_OK", "Confirm and save the EnOcean Network"}})
            QCOMPARE(s.ed->findChild<QWidget*>(h.name)->toolTip(), QString(h.text));
        // The detail grid: 2 columns, 9 rows, headings spanning both columns in blue.
        QTableWidget* g = s.grid();
        QCOMPARE(g->rowCount(), 9);
        QCOMPARE(g->columnCount(), 2);
        QCOMPARE(g->columnWidth(1), 300);
        QCOMPARE(g->columnSpan(0, 0), 2);
        QCOMPARE(g->columnSpan(4, 0), 2);
        // Row 0, a heading spanning both columns like row 4, is blue (166,202,240); the label cell
        // of row 7 has the other colour (192,220,192).
        QCOMPARE(g->item(0, 0)->background().color(), QColor(166, 202, 240));
        QCOMPARE(g->item(7, 0)->background().color(), QColor(192, 220, 192));
        QCOMPARE(g->item(7, 0)->text(), QString("Position"));
        // Without EnOcean.xml the list is empty; OK writes an empty device list.
        QCOMPARE(s.list()->count(), 0);
        Click(s.ed, "Btn_OK");
        QVERIFY(!s.ed->isVisible());
        // With no devices, the written file is just an empty DevicesList followed by the version
        // comment.
        QCOMPARE(Read_All(s.file()), std::string("<EnOcean><DevicesList/></EnOcean><!--SW_VERSION = 1.000-->"));
    }

    void addDeviceAndVariablesThenOkWritesWhatTheFileLogicWrites()
    {
        Step3 s;
        s.Open();
        s.AddDevice("0x0182B1C4");
        QCOMPARE(s.list()->count(), 1);
        QCOMPARE(s.list()->item(0)->text(), QString("0x0182B1C4"));
        // Adding a device does not select it, so row 0 is selected before adding variables.
        QVERIFY(s.list()->selectedItems().isEmpty());

        // A variable of an EEP the device does not have yet creates the entry.
        s.SelectDevice(0);
        s.Variable("Btn_Add_Variable", kTemp, 0, "Temperature", "10");
        QVERIFY2(s.f.prompter.shown.empty(), First(s.f.prompter));
        QCOMPARE(s.TreeTexts(), (std::vector<std::string>{"Unidirectional - EEP List",
                                                          "EEP - RORG : 0xA5 FUNC : 0x02 TYPE : 0x05",
                                                          "Variable - Temperature"}));
        QCOMPARE(s.ed->findChild<QLabel*>("L_Tree_Device")->text(), QString("Device ID : 0x0182B1C4"));
        // A second variable of the same EEP goes under the same entry (the
        // dialog starts from the chosen EEP).
        s.SelectNode(0);
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Add EnOcean Variable"));
            auto* type = d->findChild<QComboBox*>("CB_EEP_Type");
            QCOMPARE(type->currentIndex(), s.cat().Get_TypeNum_Index(0xA5, 2, 5));
            QVERIFY(!d->findChild<QComboBox*>("CB_Var_BitStart")->isEnabled());
            auto* kase = d->findChild<QComboBox*>("CB_Var_Case");
            QVERIFY(kase->count() > 0);
            kase->setCurrentIndex(0);
            // The learn bit, the other field of this case.
            d->findChild<QComboBox*>("CB_Var_Variable")
                ->setCurrentIndex(s.cat().Get_DataField_Index(0xA5, 2, 5, 0, "LRN Bit"));
            // Position accepts hex with the 0x prefix: 0x0B is stored as 11.
            d->findChild<QLineEdit*>("E_Var_Position")->setText("0x0B");
            Click(d, "Btn_OK");
        });
        Click(s.ed, "Btn_Add_Variable");
        QVERIFY2(s.f.prompter.shown.empty(), First(s.f.prompter));
        const auto& dev = *s.editor().DevList[0];
        QCOMPARE(dev.UnidirectionalList.size(), size_t(1));
        QCOMPARE(dev.UnidirectionalList[0]->VariableList.size(), size_t(2));
        QCOMPARE(dev.UnidirectionalList[0]->VariableList[1]->FPosition, 11);

        // The grid shows the chosen variable.
        s.SelectNode(0, 0);
        // Grid rows 6, 7 and 8 hold data name, position and bit start; row 1 starts with the RORG
        // in hex.
        QCOMPARE(s.grid()->item(6, 1)->text(), QString("Temperature"));
        QCOMPARE(s.grid()->item(7, 1)->text(), QString("10"));
        QCOMPARE(s.grid()->item(8, 1)->text(), QString("0"));
        QVERIFY(s.grid()->item(1, 1)->text().startsWith("0xA5"));

        Click(s.ed, "Btn_OK");
        QVERIFY(!s.ed->isVisible());
        // The same model built by hand, written by the file logic.
        enocean::TDevList expected;
        auto d = std::make_unique<enocean::TDevice_EnOcean>();
        d->FId = "0x0182B1C4";
        auto e = std::make_unique<enocean::TRorFunTyp>();
        e->FRorgNum = 0xA5;
        e->FFuncNum = 2;
        e->FTypeNum = 5;
        // The variables are copied from the editor's model, so the comparison checks the device
        // and EEP fields and the writer's output. Only the first variable's data and position are
        // checked by value.
        for (const auto& v : dev.UnidirectionalList[0]->VariableList)
            e->VariableList.push_back(std::make_unique<enocean::TVarEnOcean>(*v));
        QCOMPARE(e->VariableList[0]->FData, std::string("Temperature"));
        QCOMPARE(e->VariableList[0]->FPosition, 10);
        d->UnidirectionalList.push_back(std::move(e));
        expected.push_back(std::move(d));
        QCOMPARE(Read_All(s.file()), enocean::EnOcean_Xml_Text(expected));
    }

    // Each case starts from a fresh project with kOneDevice, whose first EEP holds one variable
    // and whose second holds none. The question text depends on that. The box offers Yes, No and
    // Cancel with No as default, and only Yes removes the EEP from both the model and the tree.
    void removingEepsAsksByWhatTheyHold()
    {
        struct Case {
            const char* name;
            int node;           // EEP node 0 has a variable, node 1 none
            Answer answer;
            std::string question;
            size_t eepsAfter;
        };
        const Case cases[] = {
            {"with variables, No", 0, Answer::No, kRemoveEepAndVars, 2},
            {"with variables, Yes", 0, Answer::Yes, kRemoveEepAndVars, 1},
            {"without variables, No", 1, Answer::No, kRemoveEep, 2},
            {"without variables, Yes", 1, Answer::Yes, kRemoveEep, 1},
        };
        for (const Case& c : cases) {
            Step3 s(kOneDevice);
            s.Open();
            s.SelectDevice(0);
            s.SelectNode(c.node);
            s.f.prompter.answers = {c.answer};
            Click(s.ed, "Btn_Remove_Variable");
            QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{c.question});
            QCOMPARE(s.f.prompter.shown[0].buttons, BoxButtons::YesNoCancel);
            QVERIFY(s.f.prompter.shown[0].defaultNo); // Enter keeps the EEP
            const auto& list = s.editor().DevList[0]->UnidirectionalList;
            QVERIFY2(list.size() == c.eepsAfter, c.name);
            QCOMPARE(s.tree()->topLevelItem(0)->childCount(), int(c.eepsAfter));
            // After No, the first EEP still holds its single variable.
            if (c.eepsAfter == 2)
                QCOMPARE(list[0]->VariableList.size(), size_t(1));
        }
    }

    // Modify on an EEP with variables first asks whether to remove them. No opens no dialog; Yes
    // then Cancel keeps the variables and type; Yes then OK with type 0x06 changes the type and
    // drops the variables.
    void modifyingAnEepWithVariablesAsksFirst()
    {
        Step3 s(kOneDevice);
        s.Open();
        s.SelectDevice(0);

        // No: no dialog opens, nothing changes.
        s.SelectNode(0);
        s.f.prompter.answers = {Answer::No};
        bool opened = false;
        // A zero timer fires at the next event processing. If a modal dialog other than the editor
        // is active then, it is rejected and counted, so a dialog opened after No would be caught.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d != s.ed) {
                opened = true;
                d->reject();
            }
        });
        Click(s.ed, "Btn_Modify_Variable");
        // Runs the zero timer even when no modal loop was entered.
        QApplication::processEvents();
        QVERIFY(!opened);
        QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{kRemoveVarsOfEep});

        // Yes, then Cancel in the dialog: the variables stay.
        s.f.prompter.shown.clear();
        s.f.prompter.answers = {Answer::Yes};
        // The case box is empty and disabled because this dialog changes only the EEP.
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Modify EnOcean EEP"));
            QVERIFY(!d->findChild<QComboBox*>("CB_Var_Case")->isEnabled());
            QCOMPARE(d->findChild<QComboBox*>("CB_Var_Case")->count(), 0);
            Click(d, "Btn_Cancel");
        });
        Click(s.ed, "Btn_Modify_Variable");
        const auto& eep = *s.editor().DevList[0]->UnidirectionalList[0];
        QCOMPARE(eep.VariableList.size(), size_t(1));
        QCOMPARE(eep.FTypeNum, 5);

        // Yes, then another EEP: the entry changes and loses its variables.
        s.SelectNode(0);
        s.f.prompter.answers = {Answer::Yes};
        // kase -1 and a null position leave case and position untouched; only the EEP choice
        // changes.
        s.Variable("Btn_Modify_Variable", Eep{0xA5, 0x02, 0x06}, -1, "", QString());
        QCOMPARE(eep.FTypeNum, 6);
        QCOMPARE(eep.VariableList.size(), size_t(0));
        QCOMPARE(s.TreeTexts()[1], std::string("EEP - RORG : 0xA5 FUNC : 0x02 TYPE : 0x06"));
    }

    // Modifying a variable disables the EEP boxes and shows its position. The saved attributes
    // keep data, offset and size and carry the new position 42.
    void aVariableCanChangeOnlyItsPosition()
    {
        Step3 s(kOneDevice);
        s.Open();
        s.SelectDevice(0);
        s.SelectNode(0, 0);
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Modify EnOcean Variable"));
            QVERIFY(!d->findChild<QComboBox*>("CB_EEP_Rorg")->isEnabled());
            QVERIFY(!d->findChild<QComboBox*>("CB_EEP_Type")->isEnabled());
            auto* pos = d->findChild<QLineEdit*>("E_Var_Position");
            QCOMPARE(pos->text(), QString("10"));
            pos->setText("42");
            Click(d, "Btn_OK");
        });
        Click(s.ed, "Btn_Modify_Variable");
        QVERIFY2(s.f.prompter.shown.empty(), First(s.f.prompter));
        Click(s.ed, "Btn_OK");
        const std::string saved = Read_All(s.file());
        QVERIFY(saved.find("Data=\"Temperature\" BitOffs=\"16\" BitSize=\"8\" Position=\"42\"") != std::string::npos);
    }

    // Same case and data as the existing Temperature variable, at position 12 instead of 10: it is
    // refused as a duplicate, and the EEP keeps one variable.
    void anotherVariablesCaseAndDataAreStillADuplicate()
    {
        Step3 s(kOneDevice);
        s.Open();
        s.SelectDevice(0);
        s.SelectNode(0);
        s.Variable("Btn_Add_Variable", kTemp, 0, "Temperature", "12");
        QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{kDuplicate});
        QCOMPARE(s.editor().DevList[0]->UnidirectionalList[0]->VariableList.size(), size_t(1));
    }

    // kOneDevice already holds two EEPs, and types 0x06 and 0x07 make four. A fifth, type 0x08, is
    // refused with kNoSpace while the dialog stays open, and the device keeps four.
    void aFifthEepIsRefused()
    {
        Step3 s(kOneDevice);
        s.Open();
        s.SelectDevice(0);
        s.Variable("Btn_Add_Variable", Eep{0xA5, 0x02, 0x06}, 0, "Temperature", "20");
        s.Variable("Btn_Add_Variable", Eep{0xA5, 0x02, 0x07}, 0, "Temperature", "21");
        QVERIFY2(s.f.prompter.shown.empty(), First(s.f.prompter));
        QCOMPARE(s.editor().DevList[0]->UnidirectionalList.size(), size_t(4));
        bool stayedOpen = false;
        On_Next_Modal([&](QDialog* d) {
            s.Choose(d, Eep{0xA5, 0x02, 0x08}, 0, "Temperature", "22");
            Click(d, "Btn_OK");
            // Read right after OK: the refusal keeps the dialog shown, and Cancel then closes it.
            stayedOpen = d->isVisible();
            Click(d, "Btn_Cancel");
        });
        Click(s.ed, "Btn_Add_Variable");
        QVERIFY(stayedOpen);
        QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{kNoSpace});
        QCOMPARE(s.editor().DevList[0]->UnidirectionalList.size(), size_t(4));
    }

    // With no device selected, each variable button shows kSelectDevice as an error box. After the
    // only device is removed, the list has no selection and the same error returns.
    void variableButtonsNeedADevice()
    {
        Step3 s(kOneDevice);
        s.Open();
        for (const char* b : {"Btn_Add_Variable", "Btn_Remove_Variable", "Btn_Modify_Variable"}) {
            s.f.prompter.shown.clear();
            Click(s.ed, b);
            QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{kSelectDevice});
            QCOMPARE(s.f.prompter.shown[0].kind, BoxKind::Error);
        }
        // After a device is removed the list has no selection again.
        s.SelectDevice(0);
        s.f.prompter.shown.clear();
        s.f.prompter.answers = {Answer::Yes};
        Click(s.ed, "Btn_Remove_Device");
        QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{"Are you sure to cancel the Device EnOcean?"});
        QCOMPARE(s.list()->count(), 0);
        s.f.prompter.shown.clear();
        Click(s.ed, "Btn_Add_Variable");
        QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{kSelectDevice});
    }

    // Secure type 2 shows all seven secure fields, type 1 only the key, type 0 none. The dialog
    // height follows the last visible field, so heights fall from type 2 to type 0, with OK always
    // below that field and inside the window.
    void deviceDialogHeightFollowsTheSecureType()
    {
        Step3 s;
        s.Open();
        std::vector<int> heights;
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Add EnOcean Device"));
            QCOMPARE(d->width(), 380);
            QCOMPARE(d->focusWidget(), d->findChild<QWidget*>("E_DevEnOcean_ID"));
            auto* type = d->findChild<QComboBox*>("CB_DevEnOcean_SecType");
            struct Rule { int type; const char* last; int shown; };
            for (const Rule& r : {Rule{2, "CB_DevEnOcean_Secure_PTM", 7}, Rule{1, "E_DevEnOcean_Secure_Key", 1},
                                  Rule{0, "CB_DevEnOcean_SecType", 0}}) {
                type->setCurrentIndex(r.type);
                QWidget* last = d->findChild<QWidget*>(r.last);
                QVERIFY(last->isVisible());
                // geometry().bottom() is top plus height minus 1, so adding 1 gives the field's
                // lower edge, and the 51 pixels below it hold the buttons.
                QCOMPARE(d->height(), last->geometry().bottom() + 1 + 51);
                int shown = 0;
                for (const char* f : {"E_DevEnOcean_Secure_Key", "E_DevEnOcean_Secure_RollCode",
                                      "CB_DevEnOcean_Secure_RollCodeAlg", "CB_DevEnOcean_Secure_RollCodeTx",
                                      "CB_DevEnOcean_Secure_CMACAlg", "CB_DevEnOcean_Secure_DataEnc",
                                      "CB_DevEnOcean_Secure_PTM"})
                    shown += d->findChild<QWidget*>(f)->isVisible() ? 1 : 0;
                QCOMPARE(shown, r.shown);
                heights.push_back(d->height());
                // OK and Cancel stay inside the window.
                QVERIFY(d->findChild<QWidget*>("Btn_OK")->geometry().bottom() < d->height());
                QVERIFY(d->findChild<QWidget*>("Btn_OK")->geometry().top() > last->geometry().bottom());
            }
            Click(d, "Btn_Cancel");
        });
        Click(s.ed, "Btn_Add_Device");
        QCOMPARE(heights.size(), size_t(3));
        QVERIFY(heights[0] > heights[1] && heights[1] > heights[2]);
    }

    // 4294967297 is 2^32 + 1, one past the 32-bit range, so OK is refused and the text stays for
    // correcting. Then 0x00FF is accepted, while the key and PTM typed under type 2 stay stored
    // after switching back to type 0; the 20-character key is kept as its first 16 characters.
    void deviceIdCheckKeepsTheDialogOpenAndHiddenFieldsKeepTheirValues()
    {
        Step3 s;
        s.Open();
        On_Next_Modal([&](QDialog* d) {
            auto* id = d->findChild<QLineEdit*>("E_DevEnOcean_ID");
            id->setText("4294967297");
            Click(d, "Btn_OK");
            QVERIFY(d->isVisible());
            QCOMPARE(s.f.prompter.texts(),
                     std::vector<std::string>{"Error!! Device ID must be between 0 and 4294967295 (0xFFFFFFFF): "
                                              "the device keeps the ID in 32 bits"});
            QCOMPARE(id->text(), QString("4294967297"));
            id->setText("0x00FF");
            d->findChild<QComboBox*>("CB_DevEnOcean_SecType")->setCurrentIndex(2);
            d->findChild<QLineEdit*>("E_DevEnOcean_Secure_Key")->setText("0123456789ABCDEF0123");
            d->findChild<QComboBox*>("CB_DevEnOcean_Secure_PTM")->setCurrentIndex(1);
            d->findChild<QComboBox*>("CB_DevEnOcean_SecType")->setCurrentIndex(0);
            // Enter confirms.
            QTest::keyClick(id, Qt::Key_Return);
            QVERIFY(!d->isVisible());
        });
        Click(s.ed, "Btn_Add_Device");
        const auto& dev = *s.editor().DevList.at(0);
        QCOMPARE(dev.FId, std::string("0x00FF"));
        QCOMPARE(dev.FSecure_Type, 0);
        QCOMPARE(dev.FKey, std::string("0123456789ABCDEF")); // 16 characters at most
        QCOMPARE(dev.FPTM, 1);

        // Modify shows the device; the title says so; Escape cancels.
        s.SelectDevice(0);
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Modify EnOcean Device"));
            QCOMPARE(d->findChild<QLineEdit*>("E_DevEnOcean_ID")->text(), QString("0x00FF"));
            d->findChild<QLineEdit*>("E_DevEnOcean_ID")->setText("7");
            // Escape cancels the modify dialog, so the typed 7 is dropped and the ID stays 0x00FF.
            QTest::keyClick(d, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        });
        Click(s.ed, "Btn_Modify_Device");
        QCOMPARE(dev.FId, std::string("0x00FF"));
    }

    // For the Cancel button and for the close box: after a device is added, both ask whether to
    // drop the edits. Yes closes the editor, the file keeps kOneDevice, and the next Open reloads
    // its one device.
    void cancelAndTheCloseBoxWriteNothing()
    {
        for (bool closeBox : {false, true}) {
            Step3 s(kOneDevice);
            s.Open();
            s.AddDevice("5");
            QCOMPARE(s.list()->count(), 2);
            s.f.prompter.answers = {Answer::Yes}; // the edits may go
            if (closeBox)
                s.ed->close();
            else
                Click(s.ed, "Btn_Cancel");
            QVERIFY(!s.ed->isVisible());
            QCOMPARE(s.f.prompter.texts(),
                     std::vector<std::string>{"The EnOcean devices have been changed. Exit without saving them?"});
            QCOMPARE(Read_All(s.file()), std::string(kOneDevice));
            // The next showing starts from the file.
            s.Open();
            QCOMPARE(s.list()->count(), 1);
        }
    }

    // Insert on the list and Return in the dialog add a device. Delete on the tree removes EEP 1
    // after kRemoveEep. Return on the tree and on the list opens the modify dialogs, which Escape
    // closes. Delete on the list removes device 1 after Yes.
    void keyboardWorksOnTheListAndTheTree()
    {
        Step3 s(kOneDevice);
        s.Open();
        // Insert on the list adds a device.
        On_Next_Modal([&](QDialog* d) {
            d->findChild<QLineEdit*>("E_DevEnOcean_ID")->setText("9");
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(s.list(), Qt::Key_Insert);
        QCOMPARE(s.list()->count(), 2);
        // Delete on the tree removes the chosen EEP after the question.
        s.SelectDevice(0);
        s.SelectNode(1);
        s.f.prompter.answers = {Answer::Yes};
        QTest::keyClick(s.tree(), Qt::Key_Delete);
        QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{kRemoveEep});
        QCOMPARE(s.editor().DevList[0]->UnidirectionalList.size(), size_t(1));
        // Enter on the tree modifies the chosen variable.
        s.SelectNode(0, 0);
        bool opened = false;
        On_Next_Modal([&](QDialog* d) {
            opened = d->windowTitle() == "Modify EnOcean Variable";
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(s.tree(), Qt::Key_Return);
        QVERIFY(opened);
        // Enter on the list modifies the chosen device; Delete removes it.
        s.SelectDevice(1);
        opened = false;
        On_Next_Modal([&](QDialog* d) {
            opened = d->windowTitle() == "Modify EnOcean Device";
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(s.list(), Qt::Key_Return);
        QVERIFY(opened);
        s.f.prompter.answers = {Answer::Yes};
        QTest::keyClick(s.list(), Qt::Key_Delete);
        QCOMPARE(s.list()->count(), 1);
    }

    void aPartlyReadFileIsSaidAndAFailedSaveKeepsTheEdits()
    {
        // The first 300 characters of kOneDevice end inside the XML, so reading stops partway.
        const std::string broken = std::string(kOneDevice).substr(0, 300);
        Step3 s(broken);
        s.Open();
        QCOMPARE(s.f.prompter.shown.size(), size_t(1));
        QCOMPARE(s.f.prompter.shown[0].kind, BoxKind::Warning);
        // rfind from position 0 returns 0 only when the text starts with these words, so this is a
        // starts-with check.
        QVERIFY(s.f.prompter.shown[0].text.rfind(
                    "Warning!! The EnOcean file could not be read completely.", 0) == 0);

        // A folder in the file's place: saving fails, the editor stays open with its devices.
        std::filesystem::remove(s.file());
        // A directory at the file's path makes the save fail: one error box appears, the editor
        // stays open, and the list still matches the model, with 77 last.
        std::filesystem::create_directories(s.file());
        s.AddDevice("77");
        s.f.prompter.shown.clear();
        Click(s.ed, "Btn_OK");
        QVERIFY(s.ed->isVisible());
        QCOMPARE(s.f.prompter.shown.size(), size_t(1));
        QCOMPARE(s.f.prompter.shown[0].kind, BoxKind::Error);
        QCOMPARE(s.list()->count(), int(s.editor().DevList.size()));
        QCOMPARE(s.list()->item(s.list()->count() - 1)->text(), QString("77"));
    }

    // The device dialog is fetched before the change so that its English label can be compared
    // afterwards. Loading the German messages and calling Change_Language recaption the editor and
    // its grid, while the device and variable dialogs keep their English captions.
    void languageChangeRecaptionsTheEditorOnly()
    {
        Step3 s;
        auto* dev = s.f.main().EnOcean_Device_Dialog();
        const QString deviceLabel = dev->findChild<QLabel*>("L_DevEnOcean_ID")->text();
        std::string language = "Deutsch";
        s.f.shell.messages.Load_Language(s.f.shell.workspace.Language_Dir, language);
        s.f.main().Change_Language();
        QCOMPARE(s.ed->windowTitle(), QString("EnOcean-Zugriff festlegen"));
        QCOMPARE(s.ed->findChild<QLabel*>("L_ID_Devices_List")->text(), QString("Liste der Geräte-IDs"));
        QCOMPARE(s.grid()->item(8, 0)->text(), QString("Startbit"));
        // The device and variable dialogs keep the language of the start.
        QCOMPARE(dev->findChild<QLabel*>("L_DevEnOcean_ID")->text(), deviceLabel);
        QCOMPARE(s.f.main().EnOcean_Variable_Dialog()->findChild<QLabel*>("L_Var_Position")->text(),
                 QString("Position"));
        QCOMPARE(s.f.main().EnOcean_Variable_Dialog()->findChild<QLabel*>("L_Var_BitStart")->text(),
                 QString("Bit Start"));
    }

    // 250 devices with IDs 1000 to 1249 are listed in file order. Selecting the last row sets
    // Selected_Device to 249, and OK writes the file back byte for byte.
    void manyDevicesAreListedInOrder()
    {
        std::string xml = "<EnOcean><DevicesList>";
        for (int i = 0; i < 250; ++i)
            xml += "<Device Id=\"" + std::to_string(1000 + i)
                   + "\" Secure_Type=\"0\" Key=\"\" RollCode=\"\" RollCodeAlg=\"0\" RollCodeTx=\"0\" CMACAlg=\"0\" "
                     "DataCript=\"0\" PTM=\"0\"><UnidirectionalList/><SmartACKList/><Remote/></Device>";
        xml += "</DevicesList></EnOcean><!--SW_VERSION = 1.000-->";
        Step3 s(xml);
        s.Open();
        QCOMPARE(s.list()->count(), 250);
        QCOMPARE(s.list()->item(249)->text(), QString("1249"));
        s.SelectDevice(249);
        QCOMPARE(s.editor().Selected_Device, 249);
        Click(s.ed, "Btn_OK");
        QCOMPARE(Read_All(s.file()), xml);
    }

    // RORG 153 is 0x99, which is not in the shipped catalogue. The tree and grid show the
    // project's own numbers and names, and the modify dialog leaves the RORG box unselected with
    // 0x99 and Flux as placeholders. OK is refused with an error, and the variable keeps Flux.
    void entriesTheCatalogueLacksAreShownByWhatTheProjectHolds()
    {
        // An EEP and a variable from another catalogue.
        Step3 s("<EnOcean><DevicesList><Device Id=\"3\" Secure_Type=\"0\" Key=\"\" RollCode=\"\" RollCodeAlg=\"0\" "
                "RollCodeTx=\"0\" CMACAlg=\"0\" DataCript=\"0\" PTM=\"0\"><UnidirectionalList><RorgFuncType "
                "RorgNum=\"153\" FuncNum=\"1\" TypeNum=\"2\"><VariablesList><Variable CaseInd=\"4\" Data=\"Flux\" "
                "BitOffs=\"0\" BitSize=\"8\" Position=\"7\" BitStart=\"0\"/></VariablesList></RorgFuncType>"
                "</UnidirectionalList><SmartACKList/><Remote/></Device></DevicesList></EnOcean><!--SW_VERSION = 1.000-->");
        s.Open();
        s.SelectDevice(0);
        QCOMPARE(s.TreeTexts()[1], std::string("EEP - RORG : 0x99 FUNC : 0x01 TYPE : 0x02"));
        s.SelectNode(0, 0);
        QCOMPARE(s.grid()->item(1, 1)->text(), QString("0x99"));
        QCOMPARE(s.grid()->item(6, 1)->text(), QString("Flux"));
        On_Next_Modal([&](QDialog* d) {
            auto* rorg = d->findChild<QComboBox*>("CB_EEP_Rorg");
            QCOMPARE(rorg->currentIndex(), -1);
            QCOMPARE(rorg->placeholderText(), QString("0x99"));
            QCOMPARE(d->findChild<QComboBox*>("CB_Var_Variable")->placeholderText(), QString("Flux"));
            QCOMPARE(d->findChild<QLineEdit*>("E_Var_Position")->text(), QString("7"));
            Click(d, "Btn_OK");
            QVERIFY(d->isVisible());
            Click(d, "Btn_Cancel");
        });
        Click(s.ed, "Btn_Modify_Variable");
        QCOMPARE(s.f.prompter.texts(),
                 std::vector<std::string>{
                     "Error!! The EEP of this variable is not in the EEP catalogue: modify the EEP or remove the variable"});
        QCOMPARE(s.editor().DevList[0]->UnidirectionalList[0]->VariableList[0]->FData, std::string("Flux"));
    }

    // Step 3 from the main window, then what the image compiler makes of it.
    void endToEndFromTheMainWindowToBank2()
    {
        Step3 s;
        auto& w = s.f.main();
        bool editorShown = false;
        // The editor opens modally from the main window's button, so the whole edit runs inside
        // this handler, nested device and variable dialogs included, and OK saves before Click
        // returns.
        On_Next_Modal([&](QDialog* d) {
            editorShown = d == s.ed;
            s.AddDevice("0x0182B1C4");
            s.SelectDevice(0);
            s.Variable("Btn_Add_Variable", kTemp, 0, "Temperature", "10");
            Click(d, "Btn_OK");
        });
        Click(&w, "Btn_EnOcean_Access");
        QVERIFY(editorShown);
        QVERIFY(!s.ed->isVisible());
        QVERIFY2(s.f.prompter.shown.empty(), First(s.f.prompter));

        // The image is built from the saved workspace and checked through the bank files: one
        // device 0x0182B1C4 with one A5 EEP, whose case 0 holds the variable at position 10 with
        // bit offset 16 and size 8, the same offset and size as the Temperature variable in
        // kOneDevice.
        image::DeviceImage img;
        img.Build_Device_Image(s.f.shell.workspace, w.Catalog());
        img.Write_Bank_Files(s.f.shell.workspace);
        const image::InspectReport r = image::Inspect_Bank_Files(s.project());
        QVERIFY2(r.Ok(), r.Problems.empty() ? "" : r.Problems[0].c_str());
        QCOMPARE(r.DeviceCount, 1u);
        const image::TEnOcean_ID_Info& dev = r.Devices.at(0);
        QCOMPARE(dev.Id, 0x0182B1C4u);
        QCOMPARE(dev.UniEepTable.size(), size_t(1));
        QCOMPARE(dev.UniEepTable[0].Rorg, 0xA5u);
        const auto& kase = dev.UniEepTable[0].CaseTable.at(0);
        QCOMPARE(kase.InVarTable.size(), size_t(1));
        QCOMPARE(kase.InVarTable[0].Position, 10u);
        QCOMPARE(kase.InVarTable[0].BitOffset, 16u);
        QCOMPARE(kase.InVarTable[0].BitSize, 8u);
    }

    // Once the list has changed, Escape, Cancel and the close box all ask first. With no answer
    // queued, the prompter gives No, the default, so the editor stays open with both devices. Only
    // Yes closes it, and the file keeps kOneDevice.
    void changedDevicesAreNotThrownAwayWithoutAQuestion()
    {
        const std::string ask = "The EnOcean devices have been changed. Exit without saving them?";
        {
            // Nothing changed: Escape closes at once.
            Step3 s(kOneDevice);
            s.Open();
            QTest::keyClick(s.ed, Qt::Key_Escape);
            QVERIFY(!s.ed->isVisible());
            QVERIFY(s.f.prompter.shown.empty());
        }
        Step3 s(kOneDevice);
        s.Open();
        s.AddDevice("0x02");
        QCOMPARE(s.list()->count(), 2);
        const std::function<void()> ways[] = {[&] { QTest::keyClick(s.ed, Qt::Key_Escape); },
                                              [&] { Click(s.ed, "Btn_Cancel"); }, [&] { s.ed->close(); }};
        for (const auto& leave : ways) {
            s.f.prompter.shown.clear();
            leave(); // unanswered: No, the default, keeps editing
            QVERIFY(s.ed->isVisible());
            QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{ask});
            QVERIFY(s.f.prompter.shown[0].defaultNo);
            QCOMPARE(s.list()->count(), 2);
        }
        s.f.prompter.answers = {Answer::Yes};
        Click(s.ed, "Btn_Cancel");
        QVERIFY(!s.ed->isVisible());
        QVERIFY(Read_All(s.file()) == kOneDevice); // nothing saved
    }

    // Switching to project Q clears the tree, the header and the grid values, and neither dialog
    // carries choices or a typed key over from P. Removing a device then clears everything it
    // showed.
    void anotherConfigurationAndARemovedDeviceLeaveNothingOnView()
    {
        Step3 s;
        std::filesystem::create_directories(s.f.projects() / "Q");
        s.Open();
        s.AddDevice("0x05");
        s.SelectDevice(0);
        s.Variable("Btn_Add_Variable", kTemp, 0, "Temperature", "10");
        s.SelectNode(0, 0);
        auto* header = s.ed->findChild<QLabel*>("L_Tree_Device");
        QCOMPARE(header->text(), QString("Device ID : 0x05"));
        QCOMPARE(s.grid()->item(7, 1)->text(), QString("10"));
        // The device dialog remembers a key typed at its last use.
        On_Next_Modal([&](QDialog* d) {
            d->findChild<QComboBox*>("CB_DevEnOcean_SecType")->setCurrentIndex(1);
            d->findChild<QLineEdit*>("E_DevEnOcean_Secure_Key")->setText("0123456789ABCDEF");
            Click(d, "Btn_Cancel");
        });
        Click(s.ed, "Btn_Add_Device");
        s.ed->hide();

        // Opening another configuration.
        On_Next_Modal([](QDialog* d) {
            auto* l = d->findChild<QListWidget*>("ListBox1");
            l->setCurrentItem(l->findItems("Q", Qt::MatchExactly).value(0));
            Click(d, "Btn_OK");
        });
        Click(&s.f.main(), "Btn_Open");
        QCOMPARE(s.f.shell.workspace.Project_Name, std::string("Q"));
        QCOMPARE(s.tree()->topLevelItemCount(), 0);
        QCOMPARE(header->text(), QString());
        // Rows 0 and 4 are the headings spanning both columns, so only the other rows carry values
        // in column 1.
        for (int row : {1, 2, 3, 5, 6, 7, 8})
            QCOMPARE(s.grid()->item(row, 1)->text(), QString());
        s.Open();
        QCOMPARE(s.list()->count(), 0);
        s.AddDevice("0x06");
        s.SelectDevice(0);
        // Neither dialog offers what the other configuration held.
        bool seen = false;
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->findChild<QComboBox*>("CB_EEP_Rorg")->currentIndex(), -1);
            QCOMPARE(d->findChild<QComboBox*>("CB_Var_Case")->count(), 0);
            QCOMPARE(d->findChild<QLineEdit*>("E_Var_Position")->text(), QString());
            seen = true;
            Click(d, "Btn_Cancel");
        });
        Click(s.ed, "Btn_Add_Variable");
        QVERIFY(seen);
        seen = false;
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->findChild<QLineEdit*>("E_DevEnOcean_Secure_Key")->text(), QString());
            seen = true;
            Click(d, "Btn_Cancel");
        });
        Click(s.ed, "Btn_Add_Device");
        QVERIFY(seen);

        // A removed device: its ID, EEPs and details go with it.
        s.Variable("Btn_Add_Variable", kTemp, 0, "Temperature", "11");
        s.SelectNode(0, 0);
        QCOMPARE(header->text(), QString("Device ID : 0x06"));
        s.SelectDevice(0);
        s.f.prompter.answers = {Answer::Yes};
        Click(s.ed, "Btn_Remove_Device");
        QCOMPARE(s.list()->count(), 0);
        QCOMPARE(header->text(), QString());
        QCOMPARE(s.tree()->topLevelItemCount(), 0);
        QCOMPARE(s.grid()->item(7, 1)->text(), QString());
    }

    // Each wrong ID is tried in the same device dialog, which stays open with one error each time:
    // 1 equals the existing 0x01, 4294967296 is 2^32, and FEF1A2B3 lacks 0x. Positions must be 0
    // to 1439; abc, 1500 and empty are refused, and 1439 is accepted, leaving the list node, EEP
    // and variable in the tree.
    void mistakesAreRefusedInTheDialogsWhereTheyAreMade()
    {
        Step3 s(kOneDevice); // device 0x01
        s.Open();
        struct Case {
            const char* id;
            const char* error;
        };
        const Case ids[] = {
            {"1", "Error!! The Device ID 1 is already used by the device 0x01"},
            {"4294967296",
             "Error!! Device ID must be between 0 and 4294967295 (0xFFFFFFFF): the device keeps the ID in 32 bits"},
            {"FEF1A2B3", "Error!! A hexadecimal Device ID needs the prefix 0x (for example 0xFEF1A2B3)"},
        };
        On_Next_Modal([&](QDialog* d) {
            auto* id = d->findChild<QLineEdit*>("E_DevEnOcean_ID");
            for (const Case& c : ids) {
                s.f.prompter.shown.clear();
                id->setText(c.id);
                Click(d, "Btn_OK");
                QVERIFY2(d->isVisible(), c.id);
                QCOMPARE(s.f.prompter.texts(), std::vector<std::string>{c.error});
            }
            id->setText("0x01020304");
            Click(d, "Btn_OK");
        });
        Click(s.ed, "Btn_Add_Device");
        QCOMPARE(s.list()->count(), 2);

        // The variable dialog: a position that is no byte of the array.
        s.SelectDevice(1);
        On_Next_Modal([&](QDialog* d) {
            // A null position leaves the field for the loop below to fill.
            s.Choose(d, kTemp, 0, "Temperature", QString());
            auto* pos = d->findChild<QLineEdit*>("E_Var_Position");
            for (const char* text : {"abc", "1500", ""}) {
                s.f.prompter.shown.clear();
                pos->setText(text);
                Click(d, "Btn_OK");
                QVERIFY2(d->isVisible(), text);
                QCOMPARE(s.f.prompter.texts(),
                         std::vector<std::string>{"Error!! The Position must be a number from 0 to 1439"});
            }
            pos->setText("1439");
            Click(d, "Btn_OK");
        });
        Click(s.ed, "Btn_Add_Variable");
        QCOMPARE(s.TreeTexts().size(), size_t(3));
    }

    // Device 0, plus a variable on the same bits as the one in device 0x01, makes the file check
    // report findings. Back, the default button, returns to the editor without saving; Save anyway
    // writes both devices.
    void okShowsTheCheckErrorsOfTheFileAndSavesOnlyWhenChosen()
    {
        Step3 s(kOneDevice);
        s.Open();
        s.AddDevice("0"); // a number, but no sender has ID 0
        s.SelectDevice(1);
        s.Variable("Btn_Add_Variable", kTemp, 0, "Temperature", "10"); // the bits of device 0x01's variable
        QStringList levels;
        On_Next_Modal([&](QDialog* d) {
            QCOMPARE(d->objectName(), QString("TFLint_Findings"));
            auto* table = d->findChild<QTableWidget*>("ACG_Findings");
            for (int r = 0; r < table->rowCount(); ++r)
                levels << table->item(r, 0)->text();
            QCOMPARE(d->findChild<QPushButton*>("Btn_Update_Anyway")->text().remove('&'), QString("Save anyway"));
            QCOMPARE(d->findChild<QPushButton*>("Btn_Cancel")->text().remove('&'), QString("Back"));
            QVERIFY(d->findChild<QPushButton*>("Btn_Cancel")->isDefault());
            Click(d, "Btn_Cancel");
        });
        Click(s.ed, "Btn_OK");
        QVERIFY(s.ed->isVisible()); // back in the editor, nothing saved
        QVERIFY(Read_All(s.file()) == kOneDevice);
        QVERIFY(levels.size() >= 2);
        QCOMPARE(levels.front(), QString("Error"));
        // The comparator puts Error before anything else, so is_sorted fails only when a non-Error
        // level comes before an Error.
        QVERIFY(std::is_sorted(levels.begin(), levels.end(), [](const QString& a, const QString& b) {
            return a == "Error" && b != "Error";
        }));

        On_Next_Modal([](QDialog* d) { Click(d, "Btn_Update_Anyway"); });
        Click(s.ed, "Btn_OK");
        QVERIFY(!s.ed->isVisible());
        enocean::TDevList saved;
        enocean::Load_Configuration(saved, s.file());
        QCOMPARE(saved.size(), size_t(2));
    }

    // Backtab from Add Device lands on the list, which then selects its first row, so the tree
    // shows that device's EEP list at once.
    void theListReachedByTabStartsOnTheFirstDevice()
    {
        Step3 s(kOneDevice);
        s.Open();
        s.AddDevice("0x02");
        QVERIFY(s.list()->selectedItems().isEmpty());
        s.ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.ed));
        s.ed->findChild<QPushButton*>("Btn_Add_Device")->setFocus();
        QTest::keyClick(s.ed->focusWidget(), Qt::Key_Backtab);
        QCOMPARE(s.ed->focusWidget(), static_cast<QWidget*>(s.list()));
        QCOMPARE(s.list()->currentRow(), 0);
        QVERIFY(s.list()->item(0)->isSelected());
        // The tree shows that device at once.
        QCOMPARE(s.tree()->topLevelItemCount(), 1);
    }

    // With secure type 1, the key is shown as dots and a show button appears. Clicking the button
    // shows the text, and switching back to type 0 hides the button.
    void theKeyShowsDotsUntilAskedToShowIt()
    {
        Step3 s;
        s.Open();
        bool seen = false;
        On_Next_Modal([&](QDialog* d) {
            d->findChild<QComboBox*>("CB_DevEnOcean_SecType")->setCurrentIndex(1); // pre-shared key
            auto* key = d->findChild<QLineEdit*>("E_DevEnOcean_Secure_Key");
            auto* show = d->findChild<QAbstractButton*>("Btn_Show_DevEnOcean_Secure_Key");
            QVERIFY(show && show->isVisible());
            QCOMPARE(key->echoMode(), QLineEdit::Password);
            QCOMPARE(show->toolTip(), QString("Show or hide the password"));
            show->click();
            QCOMPARE(key->echoMode(), QLineEdit::Normal);
            d->findChild<QComboBox*>("CB_DevEnOcean_SecType")->setCurrentIndex(0);
            QVERIFY(!show->isVisible());
            seen = true;
            Click(d, "Btn_Cancel");
        });
        Click(s.ed, "Btn_Add_Device");
        QVERIFY(seen);
    }
};

QTEST_MAIN(EnOceanTest)
#include "EnOceanTest.moc"
