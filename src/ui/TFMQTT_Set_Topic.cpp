/*
 * A dialog edits the MQTT publish and subscribe topic tables on two tabs. Editor holds the tables,
 * and two TextGridModels built on Editor.tables.pub and .sub feed the two GridViews; each change
 * to those tables is announced through a model's resetWith or rowsChanged so the views refresh.
 * Execute loads the file in FormShow and runs the dialog. OK commits open cell edits, can run the
 * converter's check through askSaveWithErrors and catalogue, and saves; cancelling asks Editor
 * whether the dialog may close. The row buttons, context-menu actions and keys all go through
 * rowOp, and the Template cell opens m_template.
 */
#include "ui/TFMQTT_Set_Topic.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "commission/EditorCheck.h"
#include "commission/FindingPlace.h"
#include "mqtt/TopicCheck.h"
#include "mqtt/TopicCsv.h"
#include "ui/GridView.h"
#include "ui/PagedTables.h"
#include "ui/Guarded.h"
#include "ui/TFCsv_Import.h"
#include "ui/TFMQTT_Set_TopicMessages.h"
#include "ui/TFTopicTemplate.h"
#include "ui/TextGridModel.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <ctime>
#include <span>
#include <utility>

namespace fabrello::ui {

namespace msg = mqtt_topics_msg;

using mqtt::TopicPage;

namespace {

// Starting widths of the shown columns (a column grows to its header text).
void initialWidths(GridView* v, bool publish)
{
    // Each entry pairs a column index with its starting width in pixels.
    struct W {
        int col, width;
    };
    static const W pubWidths[] = {{mqtt::pub::N, 44},        {mqtt::pub::Topic, 200},   {mqtt::pub::Retained, 64},
                                  {mqtt::pub::QoS, 48},      {mqtt::pub::DataType, 80}, {mqtt::pub::Dimension, 72},
                                  {mqtt::pub::Position, 66}, {mqtt::pub::Template, 140}, {mqtt::pub::OnChange, 72},
                                  {mqtt::pub::OnCMD, 60},    {mqtt::pub::OnTimer, 64},  {mqtt::pub::Time, 72}};
    static const W subWidths[] = {{mqtt::sub::N, 44},        {mqtt::sub::Topic, 260},   {mqtt::sub::QoS, 48},
                                  {mqtt::sub::DataType, 80}, {mqtt::sub::Dimension, 72}, {mqtt::sub::Position, 66},
                                  {mqtt::sub::Template, 200}};
    // Columns not listed keep the view's default width.
    for (const W& w : publish ? std::span<const W>(pubWidths) : std::span<const W>(subWidths))
        v->setColumnWidth(w.col, w.width);
}

// The Template column has a different index on each page; it decides whether a double-click opens
// the template form and whether that form edits a template.
int templateColumn(TopicPage page)
{
    return page == TopicPage::Publish ? int(mqtt::pub::Template) : int(mqtt::sub::Template);
}

} // namespace

TFMQTT_Set_Topic::TFMQTT_Set_Topic(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFMQTT_Set_Topic");
    // The tables grow with the dialog; it never gets smaller than its design.
    resize(Client_Width, Client_Height);
    setMinimumSize(Client_Width, Client_Height);

    QWidget* title = Make_Title_Block(this, L_SW_Desc);

    // The models are built on Editor's two tables; each later change to those tables has to reach
    // them through resetWith or rowsChanged.
    m_pubModel = new TextGridModel(Editor.tables.pub, this);
    m_subModel = new TextGridModel(Editor.tables.sub, this);

    PC_MQTT = new QTabWidget(this);
    PC_MQTT->setObjectName("PC_MQTT");
    TS_MQTT_Publish = new QWidget;
    TS_MQTT_Publish->setObjectName("TS_MQTT_Publish");
    TS_MQTT_Subscribe = new QWidget;
    TS_MQTT_Subscribe->setObjectName("TS_MQTT_Subscribe");
    ACG_Pub = new GridView(m_pubModel, m_ctx.settings(), TS_MQTT_Publish, "ACG_Pub");
    ACG_Sub = new GridView(m_subModel, m_ctx.settings(), TS_MQTT_Subscribe, "ACG_Sub");
    Fill_Page(TS_MQTT_Publish, ACG_Pub);
    Fill_Page(TS_MQTT_Subscribe, ACG_Sub);
    // The tab texts are set in Set_Lang by index. Tab 0 is the publish page and tab 1 the
    // subscribe page, the same mapping that Visible_Page, the OK handler and Show_Finding use.
    PC_MQTT->addTab(TS_MQTT_Publish, QString());
    PC_MQTT->addTab(TS_MQTT_Subscribe, QString());
    initialWidths(ACG_Pub, true);
    initialWidths(ACG_Sub, false);

    Btn_DelRow = Make_Button(this, "Btn_DelRow");
    Btn_InsRow = Make_Button(this, "Btn_InsRow");
    Btn_CopyRow = Make_Button(this, "Btn_CopyRow");
    Btn_PasteRow = Make_Button(this, "Btn_PasteRow");
    Btn_Export_Topics = Make_Button(this, "Btn_Export_Topics");
    Btn_Import_Topics = Make_Button(this, "Btn_Import_Topics");
    // The CSV import preview is created once and reused for each import.
    m_csvImport = new TFCsv_Import(ctx, this);
    Btn_OK = Make_Button(this, "Btn_OK");
    Btn_Cancel = Make_Button(this, "Btn_Cancel");
    // Enter presses the focused button; elsewhere outside the tables, OK.
    // Inside a table Enter belongs to the table (its cells and the Enter jump).
    Set_Default_Button(Btn_OK);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow, Btn_Export_Topics, Btn_Import_Topics})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->addWidget(title);
    layout->addWidget(PC_MQTT, 1);
    layout->addLayout(buttons);

    Chain_Tab_Order({PC_MQTT, ACG_Pub, ACG_Sub, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow, Btn_Export_Topics,
                     Btn_Import_Topics, Btn_OK, Btn_Cancel});

    connect(Btn_OK, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_CancelClick);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_PasteRowClick);
    connect(Btn_Export_Topics, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_Export_TopicsClick);
    connect(Btn_Import_Topics, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_Import_TopicsClick);

    // The row operations from each table's context menu and keys; they act
    // where the table has the focus and no cell editor is open.
    for (GridView* grid : {ACG_Pub, ACG_Sub}) {
        // Each grid's row actions are added to m_rowActions, which Set_Lang captions together with
        // the buttons.
        Add_Row_Actions(grid, [this](RowOp op) { rowOp(op); }, m_rowActions);
        // The result is ACG_MQTT_DblClickCell's: true only on the Template column, where the
        // template form is opened.
        grid->onCellDoubleClick = [this, grid](const QModelIndex& cell) {
            return ACG_MQTT_DblClickCell(grid, TextGridModel::gridRow(cell), cell.column());
        };
        // The long editor opens the template form on any column; Show_Form_Topic turns on template
        // mode only for the Template column.
        grid->suggestDelegate()->longEditor = [this, grid](const QModelIndex& i) {
            Show_Form_Topic(grid == ACG_Pub ? TopicPage::Publish : TopicPage::Subscribe,
                            TextGridModel::gridRow(i), i.column());
        };
    }
    Set_Lang();
}

void TFMQTT_Set_Topic::Set_Lang()
{
    const auto& m = m_ctx.messages();
    Caption_Paged_Dialog(this, L_SW_Desc, {Btn_OK, Btn_Cancel, {Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow}},
                         m_rowActions, m,
                         {msg::kTitle, msg::kDescription, msg::kOk, msg::kCancel, msg::kDeleteRow, msg::kOkHint,
                          msg::kCancelHint, msg::kDeleteRowHint});
    Btn_Export_Topics->setText(qs(m[shell::csv_msg::Button_Export_Csv]));
    Btn_Import_Topics->setText(qs(m[shell::csv_msg::Button_Import_Csv]));
    Btn_Export_Topics->setToolTip(qs(m[shell::csv_msg::Hint_Export_Csv]));
    Btn_Import_Topics->setToolTip(qs(m[shell::csv_msg::Hint_Import_Csv]));
    Assign_Mnemonics({Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow, Btn_OK, Btn_Cancel, Btn_Export_Topics,
                      Btn_Import_Topics});
    PC_MQTT->setTabText(0, qs(m[msg::kPublishTab]));
    PC_MQTT->setTabText(1, qs(m[msg::kSubscribeTab]));

    // The header texts are written into Editor.tables, so both models must be told with
    // headersChanged, and the columns are fitted afterwards so they can grow to the new texts.
    mqtt::Set_Topic_Headers(Editor.tables, m);
    Hint_MQTT_Set_Topic_Pub = mqtt::Publish_Hints(m);
    Hint_MQTT_Set_Topic_Sub = mqtt::Subscribe_Hints(m);
    // The hints are rebuilt as well, so they follow a language change.
    m_pubModel->setHints(Hint_MQTT_Set_Topic_Pub);
    m_subModel->setHints(Hint_MQTT_Set_Topic_Sub);
    m_pubModel->headersChanged();
    m_subModel->headersChanged();
    ACG_Pub->fitHeaders();
    ACG_Sub->fitHeaders();
}

void TFMQTT_Set_Topic::Btn_Export_TopicsClick()
{
    guarded(m_ctx.prompter, [&] {
        // The tables as they stand, unsaved edits included.
        if (auto file = Ask_Csv_Export_File(m_ctx, this))
            Write_File_Atomic(*file, mqtt::Topics_Csv(Editor.tables));
    });
}

void TFMQTT_Set_Topic::Btn_Import_TopicsClick()
{
    guarded(m_ctx.prompter, [&] {
        const auto bytes = Ask_Csv_Import_Bytes(m_ctx, this);
        if (!bytes)
            return;
        // The import builds a preview and a result from the bytes and the current tables; nothing
        // changes before the preview is confirmed.
        mqtt::TopicImport import = mqtt::Import_Topics_Csv(*bytes, Editor.tables, m_ctx.messages());
        // Leaving the preview without confirming keeps the tables as they are.
        if (!m_csvImport->Execute(import.Preview, shell::csv_msg::Title_Topics))
            return;
        // Saved with OK, as every other change of the tables.
        m_pubModel->resetWith([&] { m_subModel->resetWith([&] { Editor.tables = std::move(import.Result); }); });
        // The hidden columns are applied again after the reset, as FormShow does after a load.
        for (GridView* grid : {ACG_Pub, ACG_Sub})
            grid->applyHiddenColumns();
    });
}

void TFMQTT_Set_Topic::FormShow()
{
    // The fault text is kept and shown only after both grids are positioned.
    std::string fault;
    // One reset per table around the load: the views see the tables only
    // when they are complete (or hold what was read before a fault).
    m_pubModel->resetWith([&] {
        m_subModel->resetWith([&] {
            try {
                // A failed load is caught here, so both resets still complete.
                Editor.Load(m_ctx.workspace().MQTT_Set_Topic_File);
            } catch (const fabrello::Error& e) {
                fault = e.what();
            }
        });
    });
    for (GridView* grid : {ACG_Pub, ACG_Sub}) {
        grid->applyHiddenColumns();
        // Row 1, column 1 is the Topic cell of the first row (rows count from 1, as in
        // Show_Finding).
        grid->setCurrentCell(1, 1);
        // From the top left corner, row numbers in sight.
        grid->scrollToTop();
        grid->horizontalScrollBar()->setValue(0);
    }
    PC_MQTT->setCurrentIndex(0);
    ACG_Pub->setFocus();
    // The message adds kRowsNotRead to the fault text.
    if (!fault.empty())
        m_ctx.prompter.Error(fault + "\n\n" + m_ctx.messages()[msg::kRowsNotRead]);
}

int TFMQTT_Set_Topic::Execute()
{
    FormShow();
    return exec();
}

TopicPage TFMQTT_Set_Topic::Visible_Page() const
{
    // Index 1 is the subscribe page; any other index counts as publish.
    return PC_MQTT->currentIndex() == 1 ? TopicPage::Subscribe : TopicPage::Publish;
}

GridView* TFMQTT_Set_Topic::gridOf(TopicPage page) const
{
    return page == TopicPage::Publish ? ACG_Pub : ACG_Sub;
}

GridView* TFMQTT_Set_Topic::Visible_Grid() const
{
    return gridOf(Visible_Page());
}

void TFMQTT_Set_Topic::rowsChanged(TopicPage page, int first, int last)
{
    (page == TopicPage::Publish ? m_pubModel : m_subModel)->rowsChanged(first, last);
}

// The check is the editor's own, with its messages shown through the prompter.
bool TFMQTT_Set_Topic::Controllo_dati()
{
    return Editor.Controllo_dati(m_ctx.prompter, m_ctx.messages());
}

void TFMQTT_Set_Topic::Btn_OKClick()
{
    // Open cell editors are committed first, so text still being typed is checked and saved.
    ACG_Pub->finishEditing();
    ACG_Sub->finishEditing();
    guarded(m_ctx.prompter, [&] {
        // The converter's rules for this file, once the table's own checks
        // pass: errors are shown here, and saving them must be chosen.
        if (askSaveWithErrors && catalogue && m_ctx.workspace().Has_Project()
            && !mqtt::Find_Topic_Failure(Editor.tables, m_ctx.messages(), Editor.Byte_IN, Editor.Byte_OUT)) {
            const auto findings = commission::Check_Topic_Edit(m_ctx.workspace().Project_Dir, Editor.tables,
                                                               catalogue(), std::time(nullptr));
            // Only errors stop here: with warnings or notes alone, the file is saved without
            // asking. A refusal returns with the dialog still open.
            if (commission::Count_Findings(findings).Errors > 0 && !askSaveWithErrors(findings))
                return;
        }
        // When Save fails, the dialog stays open; Stopped_At, when set, names the row to show.
        if (Editor.Save(m_ctx.workspace().MQTT_Set_Topic_File, m_ctx.prompter, m_ctx.messages())) {
            accept();
            return;
        }
        // The dialog stays open on the row that needs the user.
        if (const auto& at = Editor.Stopped_At) {
            PC_MQTT->setCurrentIndex(at->page == TopicPage::Publish ? 0 : 1);
            gridOf(at->page)->showRow(at->row);
        }
    });
}

void TFMQTT_Set_Topic::Show_Finding(const commission::Finding& finding)
{
    // Only findings placed on a publish or subscribe row are handled; any other place is ignored.
    const commission::FindingPlace place = commission::Finding_Place(finding);
    const bool publish = place.What == commission::FindingPlace::Kind::PublishRow;
    if (!publish && place.What != commission::FindingPlace::Kind::SubscribeRow)
        return;
    // Rows count from 1 to kTopicRows; a row outside that range, such as 0, is ignored.
    if (place.Row < 1 || place.Row > mqtt::kTopicRows)
        return;
    PC_MQTT->setCurrentIndex(publish ? 0 : 1);
    GridView* grid = gridOf(publish ? TopicPage::Publish : TopicPage::Subscribe);
    grid->setCurrentCell(place.Row, 1); // the Topic of the row
    grid->showRow(place.Row);
    grid->setFocus();
}

void TFMQTT_Set_Topic::Btn_CancelClick()
{
    reject();
}

void TFMQTT_Set_Topic::reject()
{
    // When Close_Cell_Editor returns true, the dialog stays open. Since reject is overridden,
    // Escape and closing the window also come through here.
    if (Close_Cell_Editor({ACG_Pub, ACG_Sub}))
        return;
    // Editor decides whether cancelling may close, using the prompter.
    if (Editor.Cancel_May_Close(m_ctx.prompter, m_ctx.messages()))
        QDialog::reject();
}

void TFMQTT_Set_Topic::rowOp(RowOp op)
{
    // The operation acts on the visible page and grid; the callback reports the changed rows so
    // that page's model refreshes them.
    Run_Row_Op(op, Editor, Visible_Page(), Visible_Grid(), m_ctx,
               [this](TopicPage page, int first, int last) { rowsChanged(page, first, last); });
}

void TFMQTT_Set_Topic::Btn_DelRowClick()
{
    rowOp(RowOp::Delete);
}

void TFMQTT_Set_Topic::Btn_InsRowClick()
{
    rowOp(RowOp::Insert);
}

void TFMQTT_Set_Topic::Btn_CopyRowClick()
{
    rowOp(RowOp::Copy);
}

void TFMQTT_Set_Topic::Btn_PasteRowClick()
{
    rowOp(RowOp::Paste);
}

bool TFMQTT_Set_Topic::ACG_MQTT_DblClickCell(GridView* grid, int row, int col)
{
    const TopicPage page = grid == ACG_Pub ? TopicPage::Publish : TopicPage::Subscribe;
    if (col != templateColumn(page))
        return false;
    Show_Form_Topic(page, row, col);
    return true;
}

void TFMQTT_Set_Topic::Show_Form_Topic(TopicPage page, int row, int col)
{
    // With no template form set, nothing opens.
    if (!m_template)
        return;
    TextGrid& grid = Editor.table(page);
    // Template mode is on only for the Template column; other long cells are edited as plain text
    // in the same form.
    m_template->TopicTemplate = col == templateColumn(page);
    m_template->Set_Text(grid.cell(row, col));
    if (m_template->Execute() != QDialog::Accepted)
        return;
    // The cell is written in Editor's table first, and rowsChanged then refreshes just that row in
    // the view.
    grid.setCell(row, col, m_template->Text());
    rowsChanged(page, row, row);
}

} // namespace fabrello::ui
