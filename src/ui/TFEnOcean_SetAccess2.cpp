/*
 * A three-column editor window with devices, the selected device's EEP tree and a detail grid, all
 * driven by an EnOceanAccessEditor. Clicks, menu actions, keys and selection changes are forwarded
 * to the editor through deviceOperation, variableOperation, listClicked and treeClicked. The
 * controls are then refilled from the editor's Device_List, Tree and Grid_Values by
 * showDeviceList, showTree and showGrid. While those refills run, m_mirroring is set, so the
 * selection signals they fire do not go back to the editor. The editor opens its dialogs through
 * this window's private EnOceanDialogs base, which runs the dialogs handed in with Set_Dialogs.
 */
#include "ui/TFEnOcean_SetAccess2.h"

#include "ui/EnOceanListening.h"
#include "commission/EditorCheck.h"
#include "commission/FindingPlace.h"
#include "ui/Guarded.h"
#include "ui/TFCsv_Import.h"
#include "ui/TFEnOcean_Device.h"
#include "ui/TFEnOcean_DeviceMessages.h"
#include "ui/TFEnOcean_SetAccess2Messages.h"
#include "ui/TFEnOcean_Variable.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include "base/AtomicFile.h"
#include "enocean/DeviceCsv.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>

namespace fabrello::ui {

namespace msg = enocean_access_msg;

using enocean::EditorButton;

namespace {

// Fixed pixel width of the box that holds the left column: the device list and its two button
// rows.
constexpr int Device_Column_Width = 250;
// Height of every grid row; Set_Lang also uses it to compute the grid's fixed height.
constexpr int Grid_Row_Height = 24;
// Side of the square operation buttons, which leaves 10 pixels around the 24-pixel icon.
constexpr int Operation_Button_Size = 34;

// The pictures of the six operation buttons: add, remove, modify.
QIcon operationIcon(EditorButton kind)
{
    // The icon is drawn in code on a transparent 24 by 24 pixmap; a kind with no case below stays
    // fully transparent.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case EditorButton::Add:
        // A green plus: two round-capped 4-pixel strokes that cross at the centre (12, 12).
        p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case EditorButton::Remove:
        // A red minus: only the horizontal stroke of the plus.
        p.setPen(QPen(QColor(0xb0, 0x30, 0x30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case EditorButton::Modify: {
        // A pencil.
        const QColor blue(0x1f, 0x4e, 0x8c);
        // The outline runs from the top right end down to the point near (3, 21) at the lower
        // left.
        QPainterPath body;
        body.moveTo(16, 3);
        body.lineTo(21, 8);
        body.lineTo(9, 20);
        body.lineTo(3, 21);
        body.lineTo(4, 15);
        body.closeSubpath();
        p.setPen(QPen(blue, 1.5));
        p.setBrush(QColor(0xf0, 0xc0, 0x40));
        p.drawPath(body);
        // This stroke across the body marks off the pencil's point from its yellow shaft.
        p.drawLine(QPointF(4, 15), QPointF(9, 20));
        break;
    }
    }
    return QIcon(pm);
}

// No text is set here: Set_Lang gives these buttons a tooltip and an accessible name instead.
QPushButton* operationButton(QWidget* parent, const char* name, EditorButton kind)
{
    QPushButton* b = Make_Button(parent, name);
    b->setIcon(operationIcon(kind));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(Operation_Button_Size, Operation_Button_Size);
    return b;
}

// Only red, green and blue are passed on, so the colour is opaque.
QColor gridColour(const enocean::GridColour& c)
{
    return QColor(c.red, c.green, c.blue);
}

} // namespace

// Builds the controls, the layout and the connections, then runs Set_Lang last, because it writes
// into the menus' actions and the grid's items created here.
TFEnOcean_SetAccess2::TFEnOcean_SetAccess2(UiContext& ctx, const enocean::TCatalog_EnOcean& catalog,
                                           QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_catalog(catalog)
{
    setObjectName("TFEnOcean_SetAccess2");
    // The window implements the editor's dialog interface privately; this reference to that base
    // is how the editor opens the device and variable dialogs.
    enocean::EnOceanDialogs& dialogs = *this;
    // The editor must exist before any connection below can fire, since every handler calls it.
    m_editor = std::make_unique<enocean::EnOceanAccessEditor>(catalog, ctx.messages(), ctx.prompter, dialogs);

    // Title area.
    QLabel* code = Make_Code_Label(this);
    L_SW_Desc = Make_Desc_Label(this);
    Btn_Scan = Make_Button(this, "Btn_Scan", "Scan");
    // The scan button is placed in the title row but stays hidden, and it is left out of the tab
    // order.
    Btn_Scan->hide();
    Btn_Learn = Make_Button(this, "Btn_Learn");
    Btn_Monitor = Make_Button(this, "Btn_Monitor");

    // Devices.
    L_ID_Devices_List = Make_Label(this, "L_ID_Devices_List");
    LB_ID_Devices_List = new QListWidget(this);
    LB_ID_Devices_List->setObjectName("LB_ID_Devices_List");
    LB_ID_Devices_List->setSelectionMode(QAbstractItemView::SingleSelection);
    LB_ID_Devices_List->setUniformItemSizes(true); // many devices stay fast to show
    // With a custom menu policy, a right click emits customContextMenuRequested, and the handler
    // connected below pops up PM_Device_EnOcean.
    LB_ID_Devices_List->setContextMenuPolicy(Qt::CustomContextMenu);
    L_ID_Devices_List->setBuddy(LB_ID_Devices_List);
    Btn_Add_Device = operationButton(this, "Btn_Add_Device", EditorButton::Add);
    Btn_Remove_Device = operationButton(this, "Btn_Remove_Device", EditorButton::Remove);
    Btn_Modify_Device = operationButton(this, "Btn_Modify_Device", EditorButton::Modify);
    Btn_Export_Devices = Make_Button(this, "Btn_Export_Devices");
    Btn_Import_Devices = Make_Button(this, "Btn_Import_Devices");
    m_csvImport = new TFCsv_Import(ctx, this);
    PM_Device_EnOcean = new QMenu(this);
    PM_Device_EnOcean->setObjectName("PM_Device_EnOcean");
    // Each menu action runs the same deviceOperation as the matching icon button. The button is
    // captured by value because the loop variable goes out of scope.
    const struct {
        const char* name;
        EditorButton button;
    } deviceItems[] = {{"AddEnOceanDevice1", EditorButton::Add},
                       {"RemoveEnOceanDevice1", EditorButton::Remove},
                       {"ModifyEnOceanDevice1", EditorButton::Modify}};
    for (const auto& item : deviceItems) {
        QAction* a = PM_Device_EnOcean->addAction(QString());
        a->setObjectName(item.name);
        const EditorButton button = item.button;
        connect(a, &QAction::triggered, this, [this, button] { deviceOperation(button); });
    }

    // EEPs and variables of the selected device.
    CT_Uni_Smart_Remote = new QTabBar(this);
    CT_Uni_Smart_Remote->setObjectName("CT_Uni_Smart_Remote");
    CT_Uni_Smart_Remote->addTab("Unidirectional");
    CT_Uni_Smart_Remote->addTab("Smart ACK");
    CT_Uni_Smart_Remote->addTab("Remote");
    // Smart ACK entries have no form in EnOcean.xml and remote devices no
    // behaviour: only the unidirectional tab is offered.
    CT_Uni_Smart_Remote->setTabVisible(enocean::kTabSmartAck, false);
    CT_Uni_Smart_Remote->setTabVisible(enocean::kTabRemote, false);
    CT_Uni_Smart_Remote->setDrawBase(false);
    L_Tree_Device = Make_Label(this, "L_Tree_Device");
    QFont bold = L_Tree_Device->font();
    bold.setBold(true);
    L_Tree_Device->setFont(bold);
    TW_UniSmart_EEP = new QTreeWidget(this);
    TW_UniSmart_EEP->setObjectName("TW_UniSmart_EEP");
    TW_UniSmart_EEP->setHeaderHidden(true);
    TW_UniSmart_EEP->setColumnCount(1);
    TW_UniSmart_EEP->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TW_UniSmart_EEP->setSelectionMode(QAbstractItemView::SingleSelection);
    Btn_Add_Variable = operationButton(this, "Btn_Add_Variable", EditorButton::Add);
    Btn_Remove_Variable = operationButton(this, "Btn_Remove_Variable", EditorButton::Remove);
    Btn_Modify_Variable = operationButton(this, "Btn_Modify_Variable", EditorButton::Modify);
    PM_Uni_SAck_EEP_Var = new QMenu(this);
    PM_Uni_SAck_EEP_Var->setObjectName("PM_Uni_SAck_EEP_Var");
    for (const char* name : {"AddEEPVariableEnOcean1", "RemoveEEPVariableEnOcean1", "ModifyEEPVariableEnOcean1"})
        PM_Uni_SAck_EEP_Var->addAction(QString())->setObjectName(name);

    // Details of the selected EEP or variable.
    ASG_EEP_Var = new QTableWidget(enocean::kGridRows, 2, this);
    ASG_EEP_Var->setObjectName("ASG_EEP_Var");
    // Init_Table has to run before Set_Lang, which writes captions into the items it creates.
    Init_Table();

    Btn_OK = Make_Button(this, "Btn_OK");
    Btn_Cancel = Make_Button(this, "Btn_Cancel");
    Set_Default_Button(Btn_OK);

    // Layout: devices at the left, the EEP tree in the middle, the details and
    // OK / Cancel at the right.
    auto* devices = new QVBoxLayout;
    devices->addWidget(L_ID_Devices_List);
    devices->addWidget(LB_ID_Devices_List, 1);
    auto* deviceButtons = new QHBoxLayout;
    deviceButtons->addWidget(Btn_Add_Device);
    deviceButtons->addWidget(Btn_Remove_Device);
    deviceButtons->addWidget(Btn_Modify_Device);
    deviceButtons->addStretch();
    devices->addLayout(deviceButtons);
    auto* csvButtons = new QHBoxLayout;
    csvButtons->addWidget(Btn_Export_Devices);
    csvButtons->addWidget(Btn_Import_Devices);
    csvButtons->addStretch();
    devices->addLayout(csvButtons);

    auto* tree = new QVBoxLayout;
    auto* tabRow = new QHBoxLayout;
    tabRow->addWidget(CT_Uni_Smart_Remote);
    tabRow->addStretch();
    tabRow->addWidget(L_Tree_Device);
    tree->addLayout(tabRow);
    tree->addWidget(TW_UniSmart_EEP, 1);
    auto* variableButtons = new QHBoxLayout;
    variableButtons->addWidget(Btn_Add_Variable);
    variableButtons->addWidget(Btn_Remove_Variable);
    variableButtons->addWidget(Btn_Modify_Variable);
    variableButtons->addStretch();
    tree->addLayout(variableButtons);

    auto* details = new QVBoxLayout;
    // The space above the grid equals the tab bar's height plus 2, so the grid's top lines up with
    // the tree under the tab row.
    details->addSpacing(CT_Uni_Smart_Remote->sizeHint().height() + 2);
    details->addWidget(ASG_EEP_Var);
    details->addStretch(1);
    auto* okCancel = new QHBoxLayout;
    okCancel->addStretch();
    okCancel->addWidget(Btn_OK);
    okCancel->addWidget(Btn_Cancel);
    details->addLayout(okCancel);

    auto* body = new QHBoxLayout;
    auto* devicesBox = new QWidget(this);
    devicesBox->setObjectName("P_Devices");
    devicesBox->setLayout(devices);
    devices->setContentsMargins(0, 0, 0, 0);
    // The device column keeps its width; the tree column takes all the width left over (stretch
    // 1).
    devicesBox->setFixedWidth(Device_Column_Width);
    body->addWidget(devicesBox);
    body->addLayout(tree, 1);
    body->addLayout(details);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 12);
    auto* title = new QHBoxLayout;
    auto* titleText = new QVBoxLayout;
    titleText->setSpacing(0);
    titleText->addWidget(code);
    titleText->addWidget(L_SW_Desc);
    title->addLayout(titleText);
    title->addStretch();
    title->addWidget(Btn_Scan);
    title->addWidget(Btn_Learn);
    title->addWidget(Btn_Monitor);
    layout->addLayout(title);
    layout->addLayout(body, 1);
    // The window has a fixed size of 1150 by 410 and cannot be resized.
    setFixedSize(Client_Width, Client_Height);

    // The focus follows the columns from left to right.
    QWidget* order[] = {LB_ID_Devices_List, Btn_Add_Device,   Btn_Remove_Device,   Btn_Modify_Device,
                        Btn_Export_Devices, Btn_Import_Devices,
                        CT_Uni_Smart_Remote, TW_UniSmart_EEP, Btn_Add_Variable,   Btn_Remove_Variable,
                        Btn_Modify_Variable, Btn_OK,           Btn_Cancel};
    // The loop links each widget to the next, 12 links for the 13 widgets, and stops before the
    // last entry so it never reads past the end.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // The title row's Learn and Monitor come after Cancel, so Tab reaches them last.
    QWidget::setTabOrder(Btn_Cancel, Btn_Learn);
    QWidget::setTabOrder(Btn_Learn, Btn_Monitor);

    // Listening stops with the editor, however it closes.
    m_listening = new EnOceanListening(ctx, catalog, *this, Btn_Learn, Btn_Monitor);
    // finished is emitted whether the dialog is accepted or rejected, so listening stops on OK,
    // Cancel, Escape and the close box alike.
    connect(this, &QDialog::finished, m_listening, &EnOceanListening::Stop);

    connect(Btn_OK, &QPushButton::clicked, this, &TFEnOcean_SetAccess2::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Add_Device, &QPushButton::clicked, this, [this] { deviceOperation(EditorButton::Add); });
    connect(Btn_Remove_Device, &QPushButton::clicked, this, [this] { deviceOperation(EditorButton::Remove); });
    connect(Btn_Modify_Device, &QPushButton::clicked, this, [this] { deviceOperation(EditorButton::Modify); });
    connect(Btn_Export_Devices, &QPushButton::clicked, this, &TFEnOcean_SetAccess2::exportCsv);
    connect(Btn_Import_Devices, &QPushButton::clicked, this, &TFEnOcean_SetAccess2::importCsv);
    connect(Btn_Add_Variable, &QPushButton::clicked, this, [this] { variableOperation(EditorButton::Add); });
    connect(Btn_Remove_Variable, &QPushButton::clicked, this,
            [this] { variableOperation(EditorButton::Remove); });
    connect(Btn_Modify_Variable, &QPushButton::clicked, this,
            [this] { variableOperation(EditorButton::Modify); });
    // An empty selection, such as the one showDeviceList leaves, reports row -1.
    connect(LB_ID_Devices_List, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = LB_ID_Devices_List->selectedItems();
        listClicked(selected.isEmpty() ? -1 : LB_ID_Devices_List->row(selected.first()));
    });
    connect(LB_ID_Devices_List, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PM_Device_EnOcean->popup(LB_ID_Devices_List->viewport()->mapToGlobal(pos));
    });
    connect(TW_UniSmart_EEP, &QTreeWidget::itemSelectionChanged, this, [this] {
        const auto selected = TW_UniSmart_EEP->selectedItems();
        treeClicked(selected.isEmpty() ? nullptr : selected.first());
    });
    // Tab switches made by the user go to the editor, and the tree is rebuilt for the new tab.
    // Switches made during a refill are ignored.
    connect(CT_Uni_Smart_Remote, &QTabBar::currentChanged, this, [this](int tab) {
        if (m_mirroring)
            return;
        m_editor->CT_Uni_Smart_RemoteActiveTabChanged(tab);
        showTree();
    });
    // The list's double clicks arrive on its viewport, so the filter is installed there as well as
    // on the list and the tree for key presses.
    LB_ID_Devices_List->installEventFilter(this);
    LB_ID_Devices_List->viewport()->installEventFilter(this);
    TW_UniSmart_EEP->installEventFilter(this);

    Set_Lang();
}

TFEnOcean_SetAccess2::~TFEnOcean_SetAccess2() = default;

// Until this runs, both Show_*_Dialog methods return false, so the editor treats every dialog as
// cancelled.
void TFEnOcean_SetAccess2::Set_Dialogs(TFEnOcean_Device* device, TFEnOcean_Variable* variable)
{
    m_deviceDialog = device;
    m_variableDialog = variable;
}

void TFEnOcean_SetAccess2::Init_Table()
{
    QTableWidget* g = ASG_EEP_Var;
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setFocusPolicy(Qt::NoFocus);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every cell gets an item, so the later item(row, col) calls never return null. Heading rows
    // span both columns in the heading colour and a bold font; other rows colour only the caption
    // column.
    for (int row = 0; row < enocean::kGridRows; ++row) {
        g->setRowHeight(row, Grid_Row_Height);
        for (int col = 0; col < 2; ++col)
            g->setItem(row, col, new QTableWidgetItem);
        if (enocean::EnOceanAccessEditor::Grid_Row_Is_Heading(row)) {
            g->setSpan(row, 0, 1, 2);
            g->item(row, 0)->setBackground(gridColour(enocean::kGridHeadingColour));
            QFont f = g->font();
            f.setBold(true);
            g->item(row, 0)->setFont(f);
        } else {
            g->item(row, 0)->setBackground(gridColour(enocean::kGridLabelColour));
        }
    }
    // These are the starting widths; Set_Lang may widen column 0 to fit the captions.
    g->setColumnWidth(0, enocean::kGridColumnWidths[0]);
    g->setColumnWidth(1, enocean::kGridColumnWidths[1]);
}

void TFEnOcean_SetAccess2::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[msg::kTitle]));
    L_SW_Desc->setText(qs(m[msg::kDescription]));
    Btn_OK->setText(qs(m[msg::kOk]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    Btn_OK->setToolTip(qs(m[msg::kOkHint]));
    Btn_Cancel->setToolTip(qs(m[msg::kCancelHint]));
    L_ID_Devices_List->setText(qs(m[msg::kDeviceList]));
    if (m_listening)
        m_listening->Set_Lang();
    // Tab captions are consecutive messages from kTabMessage, one per tab; the hidden tabs are
    // named too.
    for (int tab = 0; tab < CT_Uni_Smart_Remote->count(); ++tab)
        CT_Uni_Smart_Remote->setTabText(tab, qs(m[enocean::kTabMessage + tab]));
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
    QPushButton* ops[] = {Btn_Add_Device,   Btn_Remove_Device,   Btn_Modify_Device,
                          Btn_Add_Variable, Btn_Remove_Variable, Btn_Modify_Variable};
    // The six buttons take consecutive messages from kAddDevice in the order of ops: the device
    // add, remove and modify, then the same three for variables. Because the buttons show only
    // icons, each text goes into the tooltip and the accessible name.
    for (int i = 0; i < 6; ++i) {
        ops[i]->setToolTip(qs(m[msg::kAddDevice + i]));
        ops[i]->setAccessibleName(qs(m[msg::kAddDevice + i]));
    }
    Btn_Export_Devices->setText(qs(m[shell::csv_msg::Button_Export_Csv]));
    Btn_Import_Devices->setText(qs(m[shell::csv_msg::Button_Import_Csv]));
    Btn_Export_Devices->setToolTip(qs(m[shell::csv_msg::Hint_Export_Csv]));
    Btn_Import_Devices->setToolTip(qs(m[shell::csv_msg::Hint_Import_Csv]));
    Assign_Mnemonics({Btn_OK, Btn_Cancel, Btn_Export_Devices, Btn_Import_Devices});
    // The device menu's items, in the user's language: Add and Remove say what
    // the device buttons' hints say, Modify takes the device dialog's title.
    const auto items = PM_Device_EnOcean->actions();
    items[0]->setText(qs(m[msg::kAddDevice]));
    items[1]->setText(qs(m[msg::kRemoveDevice]));
    items[2]->setText(qs(m[enocean_device_msg::kModifyTitle]));
    const auto varItems = PM_Uni_SAck_EEP_Var->actions();
    // The EEP and variable menu's captions are fixed English texts and do not come from the
    // message table.
    varItems[0]->setText("Add EEP/Variable EnOcean");
    varItems[1]->setText("Remove EEP/Variable EnOcean");
    varItems[2]->setText("Modify EEP/Variable EnOcean");

    // Grid captions; the label column widens when a language needs it.
    int labelWidth = enocean::kGridColumnWidths[0];
    const QFontMetrics metrics(ASG_EEP_Var->font());
    for (int row = 0; row < enocean::kGridRows; ++row) {
        const QString text = qs(m[enocean::EnOceanAccessEditor::Grid_Label_Message(row)]);
        ASG_EEP_Var->item(row, 0)->setText(text);
        if (!enocean::EnOceanAccessEditor::Grid_Row_Is_Heading(row))
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(text) + 12);
    }
    ASG_EEP_Var->setColumnWidth(0, labelWidth);
    // The frame is counted on both sides, so the fixed size holds every row and both columns
    // exactly; the scroll bars are off.
    const int frame = 2 * ASG_EEP_Var->frameWidth();
    ASG_EEP_Var->setFixedSize(labelWidth + enocean::kGridColumnWidths[1] + frame,
                              enocean::kGridRows * Grid_Row_Height + frame);
    // The label above the tree is rebuilt with the new language's "Device ID" caption.
    showTreeDevice();
}

void TFEnOcean_SetAccess2::FormShow()
{
    // loadCatalogue is optional; when unset, the catalogue is used as it is.
    if (loadCatalogue)
        loadCatalogue();
    m_editor->Variable_Form.Refresh_Rorg_Items();
    // The editor reads the active workspace's EnOcean file, then the list is refilled from it with
    // nothing selected.
    m_editor->FormShow(m_ctx.workspace().EnOcean_File);
    showDeviceList();
    LB_ID_Devices_List->setFocus();
}

int TFEnOcean_SetAccess2::Execute()
{
    // FormShow runs before every exec, so each showing rereads the file.
    FormShow();
    return exec();
}

void TFEnOcean_SetAccess2::Btn_OKClick()
{
    guarded(m_ctx.prompter, [&] {
        // The check of the converter's rules for this file: errors are shown
        // where they were made and saving them must be chosen.
        if (askSaveWithErrors && m_ctx.workspace().Has_Project()) {
            const auto findings = commission::Check_EnOcean_Edit(m_ctx.workspace().Project_Dir,
                                                                 m_editor->DevList, m_catalog, std::time(nullptr));
            // When there are errors and the user does not choose to save anyway, the lambda
            // returns, nothing is saved and the window stays open.
            if (commission::Count_Findings(findings).Errors > 0 && !askSaveWithErrors(findings))
                return;
        }
        // The window closes only when the editor reports that its own OK step succeeded.
        if (m_editor->Btn_OKClick())
            accept();
    });
}

bool TFEnOcean_SetAccess2::Learn_Device(const std::string& id, const enocean::TRorFunTyp* eep)
{
    // added stays false unless the editor's Learn_Device completes inside guarded and returns
    // true.
    bool added = false;
    guarded(m_ctx.prompter, [&] { added = m_editor->Learn_Device(id, eep); });
    if (!added)
        return false;
    // The refill leaves nothing selected; Highlight_Device then chooses the last entry of DevList.
    showDeviceList();
    Highlight_Device(int(m_editor->DevList.size()) - 1);
    return true;
}

void TFEnOcean_SetAccess2::Highlight_Device(int index)
{
    // An index outside the list is ignored, including -1 for an empty DevList.
    if (index < 0 || index >= LB_ID_Devices_List->count())
        return;
    // setCurrentRow is called only when it would change something. In single-selection mode it
    // selects the row, which fires itemSelectionChanged and so reaches listClicked and the editor.
    if (LB_ID_Devices_List->currentRow() != index || !LB_ID_Devices_List->item(index)->isSelected())
        LB_ID_Devices_List->setCurrentRow(index);
    LB_ID_Devices_List->scrollToItem(LB_ID_Devices_List->item(index));
}

void TFEnOcean_SetAccess2::reject()
{
    // The editor decides; when it returns false, the window stays open with its changes.
    if (m_editor->Cancel_May_Close())
        QDialog::reject();
}

// The editor forgets first, so the three refills show its now empty state.
void TFEnOcean_SetAccess2::Forget_Configuration()
{
    m_editor->Forget_Configuration();
    showDeviceList();
    showTree();
    showGrid();
}

void TFEnOcean_SetAccess2::Show_Finding(const commission::Finding& finding)
{
    // The finding's place is turned into a device index and, where the finding names them, an EEP
    // index and a variable index.
    const commission::DeviceSpot spot =
        commission::Find_Device_Spot(commission::Finding_Place(finding), m_editor->DevList);
    if (spot.Device < 0 || spot.Device >= LB_ID_Devices_List->count())
        return;
    // The tree shows unidirectional EEPs; this tab change is not a refill, so it also reaches the
    // editor.
    if (CT_Uni_Smart_Remote->currentIndex() != enocean::kTabUnidirectional)
        CT_Uni_Smart_Remote->setCurrentIndex(enocean::kTabUnidirectional);
    // Choosing the row goes through listClicked, which rebuilds the tree, so topLevelItem(0) below
    // is the root of this device.
    LB_ID_Devices_List->setCurrentRow(spot.Device);
    LB_ID_Devices_List->item(spot.Device)->setSelected(true);
    LB_ID_Devices_List->setFocus();
    QTreeWidgetItem* root = TW_UniSmart_EEP->topLevelItem(0);
    // With no tree root or an EEP index out of range, only the device stays selected.
    if (!root || spot.Eep < 0 || spot.Eep >= root->childCount())
        return;
    QTreeWidgetItem* node = root->child(spot.Eep);
    // A variable index out of range leaves the EEP node itself selected.
    if (spot.Var >= 0 && spot.Var < node->childCount())
        node = node->child(spot.Var);
    // Making the node current fires itemSelectionChanged, so treeClicked shows its details in the
    // grid.
    TW_UniSmart_EEP->setCurrentItem(node);
    TW_UniSmart_EEP->scrollToItem(node);
    TW_UniSmart_EEP->setFocus();
}

bool TFEnOcean_SetAccess2::Show_Device_Dialog(enocean::EnOceanDeviceForm& form)
{
    // Without a device dialog, the answer is false, as for a cancel.
    return m_deviceDialog && m_deviceDialog->Execute(form);
}

bool TFEnOcean_SetAccess2::Show_Variable_Dialog(enocean::EnOceanVariableForm& form)
{
    return m_variableDialog && m_variableDialog->Execute(form);
}

void TFEnOcean_SetAccess2::deviceOperation(EditorButton button)
{
    guarded(m_ctx.prompter, [&] { m_editor->Btn_DeviceClick(button); });
    // A completed operation shows the list anew without a selection; the
    // tree and the grid keep what they show until a device is chosen again,
    // unless the device they show was removed.
    if (!m_editor->Is_Device_Selected())
        showDeviceList();
    // A tree still showing items while the editor has no root means its device is gone, so the
    // tree and the grid are emptied.
    if (!m_editor->Tree.Has_Root && TW_UniSmart_EEP->topLevelItemCount() > 0) {
        showTree();
        showGrid();
    }
}

void TFEnOcean_SetAccess2::exportCsv()
{
    guarded(m_ctx.prompter, [&] {
        // The list as the editor holds it, unsaved edits included.
        if (auto file = Ask_Csv_Export_File(m_ctx, this))
            Write_File_Atomic(*file, enocean::Devices_Csv(m_editor->DevList), FileAccess::OwnerOnly);
    });
}

void TFEnOcean_SetAccess2::importCsv()
{
    guarded(m_ctx.prompter, [&] {
        // No bytes means the user cancelled the file choice.
        const auto bytes = Ask_Csv_Import_Bytes(m_ctx, this);
        if (!bytes)
            return;
        // The import is computed against the current list and catalogue. Its Preview is shown, and
        // its Result replaces the list only when the user confirms.
        enocean::DeviceImport import =
            enocean::Import_Devices_Csv(*bytes, m_editor->DevList, m_catalog, m_ctx.messages());
        if (!m_csvImport->Execute(import.Preview, shell::csv_msg::Title_Devices))
            return;
        // Saved with OK, as every other change of the list.
        m_editor->Replace_Devices(std::move(import.Result));
        showDeviceList();
    });
}

void TFEnOcean_SetAccess2::variableOperation(EditorButton button)
{
    guarded(m_ctx.prompter, [&] { m_editor->Btn_VariableClick(button); });
    // The editor rebuilds its tree after every completed operation, which
    // leaves no node chosen; a cancelled one keeps the tree and its choice.
    if (m_editor->Selected_Node.Depth < 0)
        showTree();
}

void TFEnOcean_SetAccess2::listClicked(int row)
{
    // Selection changes caused by a refill are not reported.
    if (m_mirroring)
        return;
    m_editor->LB_ID_Devices_ListClick(row);
    // When no device is selected afterwards, for instance for row -1, the tree and the grid keep
    // what they show.
    if (!m_editor->Is_Device_Selected())
        return;
    showTree();
    showGrid();
}

void TFEnOcean_SetAccess2::treeClicked(QTreeWidgetItem* item)
{
    if (m_mirroring)
        return;
    // A null item sends a default TreeNode. Otherwise the depth is 0 for the device root, 1 for an
    // EEP with its index, and 2 for a variable with its EEP's index and its own. For example, the
    // second variable under the third EEP gives {2, 2, 1}.
    enocean::TreeNode node;
    if (item) {
        QTreeWidgetItem* parent = item->parent();
        if (!parent) {
            node = {0, -1, -1};
        } else if (!parent->parent()) {
            node = {1, parent->indexOfChild(item), -1};
        } else {
            node = {2, parent->parent()->indexOfChild(parent), parent->indexOfChild(item)};
        }
    }
    m_editor->TW_UniSmart_EEPClick(node);
    showGrid();
}

void TFEnOcean_SetAccess2::showDeviceList()
{
    m_mirroring = true;
    // Repainting is paused while the list is cleared and refilled in one addItems call.
    LB_ID_Devices_List->setUpdatesEnabled(false);
    LB_ID_Devices_List->clear();
    QStringList lines;
    lines.reserve(qsizetype(m_editor->Device_List.size()));
    for (const auto& id : m_editor->Device_List)
        lines << qs(id);
    LB_ID_Devices_List->addItems(lines);
    // The refill ends with no current row and no selection, which listClicked would report as -1
    // if it were not suppressed.
    LB_ID_Devices_List->setCurrentRow(-1);
    LB_ID_Devices_List->clearSelection();
    LB_ID_Devices_List->setUpdatesEnabled(true);
    m_mirroring = false;
}

void TFEnOcean_SetAccess2::showTree()
{
    m_mirroring = true;
    const enocean::EnOceanTreeView& t = m_editor->Tree;
    TW_UniSmart_EEP->setUpdatesEnabled(false);
    TW_UniSmart_EEP->clear();
    // The tree has three levels, the root, its EEPs and their variables, which are the depths
    // treeClicked decodes.
    if (t.Has_Root) {
        auto* root = new QTreeWidgetItem(TW_UniSmart_EEP, QStringList{qs(t.Root)});
        for (const auto& eep : t.Eeps) {
            auto* node = new QTreeWidgetItem(root, QStringList{qs(eep.Text)});
            for (const auto& var : eep.Variables)
                new QTreeWidgetItem(node, QStringList{qs(var)});
        }
        TW_UniSmart_EEP->expandAll();
    }
    TW_UniSmart_EEP->setUpdatesEnabled(true);
    // Whose EEPs the tree shows.
    if (!t.Has_Root)
        m_treeDevice.clear();
    else if (m_editor->Is_Device_Selected())
        m_treeDevice = qs(m_editor->DevList[size_t(m_editor->Selected_Device)]->FId);
    showTreeDevice();
    m_mirroring = false;
}

void TFEnOcean_SetAccess2::showTreeDevice()
{
    if (m_treeDevice.isEmpty())
        L_Tree_Device->clear();
    else
        L_Tree_Device->setText(qs(m_ctx.messages()[enocean_device_msg::kIdLabel]) + " : " + m_treeDevice);
}

void TFEnOcean_SetAccess2::showGrid()
{
    // Heading rows keep the caption Set_Lang gave them; every other row shows the editor's
    // Grid_Values at the same index.
    for (int row = 0; row < enocean::kGridRows; ++row) {
        if (enocean::EnOceanAccessEditor::Grid_Row_Is_Heading(row))
            continue;
        // The value column has a fixed width: a long name shows whole as a tip.
        const QString value = qs(m_editor->Grid_Values[size_t(row)]);
        ASG_EEP_Var->item(row, 1)->setText(value);
        ASG_EEP_Var->item(row, 1)->setToolTip(value);
    }
}

bool TFEnOcean_SetAccess2::focusNextPrevChild(bool next)
{
    // The base class moves the focus first; the check below looks at where the focus landed.
    const bool moved = QDialog::focusNextPrevChild(next);
    // Reached by Tab, the list starts on its first device, so that the keys
    // act on a device at once.
    if (focusWidget() == LB_ID_Devices_List && LB_ID_Devices_List->count() > 0
        && LB_ID_Devices_List->selectedItems().isEmpty())
        LB_ID_Devices_List->setCurrentRow(0);
    return moved;
}

bool TFEnOcean_SetAccess2::eventFilter(QObject* watched, QEvent* event)
{
    const bool list = watched == LB_ID_Devices_List;
    const bool tree = watched == TW_UniSmart_EEP;
    // Only key presses on the list or the tree are handled here; other events go to the base
    // class.
    if ((list || tree) && event->type() == QEvent::KeyPress) {
        // Insert adds, Delete removes, Enter modifies: the list works on
        // devices, the tree on EEPs and variables.
        auto* key = static_cast<QKeyEvent*>(event);
        EditorButton button;
        switch (key->key()) {
        case Qt::Key_Insert: button = EditorButton::Add; break;
        case Qt::Key_Delete: button = EditorButton::Remove; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: button = EditorButton::Modify; break;
        // Any other key goes on to the base class and works as usual.
        default: return QDialog::eventFilter(watched, event);
        }
        // Enter on the list follows the double-click path of the editor, not deviceOperation with
        // Modify.
        if (list && button == EditorButton::Modify) {
            // As a double click: the selected device, or a new one.
            guarded(m_ctx.prompter, [&] { m_editor->LB_ID_Devices_ListDblClick(); });
            if (!m_editor->Is_Device_Selected())
                showDeviceList();
        } else if (list) {
            deviceOperation(button);
        } else {
            variableOperation(button);
        }
        // Handled keys are consumed, so the list or tree does not act on them too, and Enter does
        // not reach the dialog's default OK button.
        return true;
    }
    // Double clicks on the list arrive on its viewport and are consumed after the editor has
    // handled them.
    if (watched == LB_ID_Devices_List->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        guarded(m_ctx.prompter, [&] { m_editor->LB_ID_Devices_ListDblClick(); });
        if (!m_editor->Is_Device_Selected())
            showDeviceList();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace fabrello::ui
