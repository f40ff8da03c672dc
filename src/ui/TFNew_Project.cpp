/*
 * Builds a fixed-size dialog with a name field above an OK and Cancel row, its texts taken from
 * the message table. Execute empties the field and runs the dialog modally. OK hands the typed
 * name to shell::Create_Configuration, and only a zero result accepts. Any other result is a
 * message index, shown as an error while the dialog stays open for another try.
 */
#include "ui/TFNew_Project.h"

#include "shell/Configurations.h"
#include "ui/Guarded.h"
#include "ui/TFNew_ProjectMessages.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fabrello::ui {

namespace msg = new_project_msg;

TFNew_Project::TFNew_Project(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFNew_Project");
    setFixedSize(Client_Width, Client_Height);

    auto* code = Make_Code_Label(this);
    L_SW_Desc = Make_Desc_Label(this);
    Label1 = Make_Label(this, "Label1");
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName("E_New_Proj");
    // The label's mnemonic moves the focus to the name field.
    Label1->setBuddy(E_New_Proj);
    // Enter in the name field presses OK, the default button.
    auto* buttons = Make_Ok_Cancel_Row(this, Btn_OK, Btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(L_SW_Desc);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(E_New_Proj);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Texts are set here so the dialog has them before it is first shown.
    Set_Lang();
}

void TFNew_Project::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[msg::kTitle]));
    L_SW_Desc->setText(qs(m[msg::kDescription]));
    Label1->setText(qs(m[msg::kNameLabel]));
    Btn_OK->setText(qs(m[msg::kOk]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    E_New_Proj->setToolTip(qs(m[msg::kNameHint]));
    Btn_OK->setToolTip(qs(m[msg::kOkHint]));
    Btn_Cancel->setToolTip(qs(m[msg::kCancelHint]));
    // Mnemonics are assigned after the button texts are set, since they are taken from those
    // texts.
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
}

void TFNew_Project::FormShow()
{
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

int TFNew_Project::Execute()
{
    FormShow();
    return exec();
}

void TFNew_Project::Btn_OKClick()
{
    guarded(m_ctx.prompter, [&] {
        // Zero means the configuration was created; any other value indexes the message table for
        // the error text.
        const int message = shell::Create_Configuration(m_ctx.workspace(), ss(E_New_Proj->text()));
        if (message != 0) {
            m_ctx.prompter.Error(m_ctx.messages()[message]);
            return;
        }
        accept();
    });
}

} // namespace fabrello::ui
