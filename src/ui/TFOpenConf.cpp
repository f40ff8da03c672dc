/*
 * Shows the names returned by shell::Prepare_Open_Dialog in a list and keeps Name_Conf equal to
 * the name on the list's current row. OK, Enter or a double-click therefore accepts with the
 * chosen name already in place. FormShow fills SL and the list from the same names, so a list row
 * is also an index into SL for ListBox1Click. Cancel rejects and leaves Name_Conf as the selection
 * last set it.
 */
#include "ui/TFOpenConf.h"

#include "shell/Configurations.h"
#include "ui/TFOpenConfMessages.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace fabrello::ui {

namespace msg = open_conf_msg;

TFOpenConf::TFOpenConf(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFOpenConf");
    setFixedSize(Client_Width, Client_Height);

    auto* code = Make_Code_Label(this);
    L_SW_Desc = Make_Desc_Label(this);
    Label1 = Make_Label(this, "Label1");
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    Label1->setBuddy(ListBox1);
    // Enter anywhere in the dialog opens the selected configuration.
    auto* buttons = Make_Ok_Cancel_Row(this, Btn_OK, Btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(L_SW_Desc);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);

    // The selection follows the mouse and the arrow keys alike.
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    // The press that starts a double-click has already made the item current, so Name_Conf holds
    // its name when the dialog accepts.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[msg::kTitle]));
    L_SW_Desc->setText(qs(m[msg::kDescription]));
    Label1->setText(qs(m[msg::kListLabel]));
    Btn_OK->setText(qs(m[msg::kOk]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    ListBox1->setToolTip(qs(m[msg::kListHint]));
    Btn_OK->setToolTip(qs(m[msg::kOkHint]));
    Btn_Cancel->setToolTip(qs(m[msg::kCancelHint]));
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
}

void TFOpenConf::FormShow()
{
    const shell::OpenDialogState state = shell::Prepare_Open_Dialog(m_ctx.workspace());
    // SL is replaced before the list, so its indexes match the rows added below.
    SL = state.SL;
    {
        // Clearing, refilling and preselecting would emit currentRowChanged for passing rows; with
        // signals blocked, Name_Conf is taken from the prepared state instead.
        const QSignalBlocker block(ListBox1);
        ListBox1->clear();
        for (const auto& name : SL)
            ListBox1->addItem(qs(name));
        ListBox1->setCurrentRow(state.selected);
    }
    Name_Conf = state.Name_Conf;
    ListBox1->setFocus();
}

int TFOpenConf::Execute()
{
    FormShow();
    return exec();
}

void TFOpenConf::ListBox1Click(int row)
{
    // Row -1 (no current row) and rows beyond SL leave Name_Conf as it was.
    if (row >= 0 && row < int(SL.size()))
        Name_Conf = SL[size_t(row)];
}

} // namespace fabrello::ui
