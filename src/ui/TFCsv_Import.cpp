/*
 * Shows an import preview as a read-only table, one row per entry with its line, action, subject
 * and detail, plus a summary, and returns whether the user accepted it. Execute first applies the
 * texts again under the caller's title, then fills the rows. It enables Import only for a preview
 * that is acceptable and not empty. The two free functions wrap the file dialogs, both starting in
 * the project directory. Export leaves the overwrite question and the final choice to
 * Csv_Export_Target. Import reads the chosen file whole and throws on a read failure.
 */
#include "ui/TFCsv_Import.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fabrello::ui {

namespace msg = shell::csv_msg;

TFCsv_Import::TFCsv_Import(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFCsv_Import");
    // Four columns: line, action, subject and detail. They match the four header labels set in
    // Set_Lang and the four cells Execute writes for each row.
    ASG_Preview = new QTableWidget(0, 4, this);
    ASG_Preview->setObjectName("ASG_Preview");
    ASG_Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ASG_Preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    ASG_Preview->verticalHeader()->hide();
    ASG_Preview->horizontalHeader()->setStretchLastSection(true);
    L_Summary = Make_Label(this, "L_Summary");
    L_Summary->setWordWrap(true);
    auto* buttons = Make_Ok_Cancel_Row(this, Btn_OK, Btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ASG_Preview, 1);
    layout->addWidget(L_Summary);
    layout->addLayout(buttons);
    resize(760, 420);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Texts from the start; each showing takes them again in the language of the moment.
    Set_Lang(msg::Title_Devices);
}

void TFCsv_Import::Set_Lang(int titleMessage)
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[titleMessage]));
    ASG_Preview->setHorizontalHeaderLabels(
        {qs(m[msg::Column_Line]), qs(m[msg::Column_Action]), qs(m[msg::Column_Subject]), qs(m[msg::Column_Detail])});
    Btn_OK->setText(qs(m[msg::Button_Import]));
    Btn_Cancel->setText(qs(m[msg::Button_Cancel]));
    Btn_OK->setToolTip(qs(m[msg::Hint_Import]));
    Btn_Cancel->setToolTip(qs(m[msg::Hint_Cancel]));
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
}

bool TFCsv_Import::Execute(const shell::ImportPreview& preview, int titleMessage)
{
    Set_Lang(titleMessage);
    const auto& m = m_ctx.messages();
    // The row count is set up front so that setItem can address each row by the running index
    // 'row'.
    ASG_Preview->setRowCount(int(preview.Entries.size()));
    int row = 0;
    for (const auto& e : preview.Entries) {
        // Any action other than Add or Replace is shown with the refused text.
        const int action = e.Action == shell::ImportAction::Add       ? msg::Action_Add
                           : e.Action == shell::ImportAction::Replace ? msg::Action_Replace
                                                                      : msg::Action_Refused;
        // An entry whose Line is 0 gets an empty cell rather than "0".
        const QString cells[] = {e.Line ? QString::number(qulonglong(e.Line)) : QString(), qs(m[action]),
                                 qs(e.Subject), qs(e.Detail)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Every cell of a refused row is drawn in dark red, so a refused row stands out across
            // the whole table.
            if (e.Action == shell::ImportAction::Refuse)
                item->setForeground(QColor(170, 0, 0));
            ASG_Preview->setItem(row, c, item);
        }
        ++row;
    }
    ASG_Preview->resizeColumnsToContents();
    QString summary = qs(preview.Summary(m));
    // When the preview is not acceptable, the summary also says that nothing will be imported.
    if (!preview.Acceptable())
        summary += "\n" + qs(m[msg::Nothing_Imported]);
    L_Summary->setText(summary);
    // All or nothing: with a refused row only Cancel is left.
    Btn_OK->setEnabled(preview.Acceptable() && !preview.Entries.empty());
    Set_Default_Button(Btn_OK->isEnabled() ? Btn_OK : Btn_Cancel);
    (Btn_OK->isEnabled() ? Btn_OK : Btn_Cancel)->setFocus();
    // Accepted alone is not enough: the preview must also be acceptable, so a preview with a
    // refused row returns false however the dialog was closed.
    return exec() == QDialog::Accepted && preview.Acceptable();
}

std::optional<std::filesystem::path> Ask_Csv_Export_File(UiContext& ctx, QWidget* parent)
{
    const auto& m = ctx.messages();
    const auto chosen = ctx.fileDialogs.Save_File_Name(parent, m[msg::Button_Export_Csv],
                                                       ctx.workspace().Project_Dir.string(), m[msg::File_Filter]);
    // Csv_Export_Target receives the dialog's result, the messages and the prompter, and its
    // result is returned unchanged.
    return shell::Csv_Export_Target(chosen, m, ctx.prompter);
}

std::optional<std::string> Ask_Csv_Import_Bytes(UiContext& ctx, QWidget* parent)
{
    const auto& m = ctx.messages();
    const auto chosen = ctx.fileDialogs.Open_File_Name(parent, m[msg::Button_Import_Csv],
                                                       ctx.workspace().Project_Dir.string(), m[msg::File_Filter]);
    if (!chosen)
        return std::nullopt;
    std::string bytes, error;
    // On a read failure, the error text filled in by Read_File becomes the thrown Error.
    if (!Read_File(*chosen, bytes, &error))
        throw Error(error);
    return bytes;
}

} // namespace fabrello::ui
