/*
 * A modal dialog shows an unknown sender's ID with a list of candidate EEP texts and returns the
 * one the user picks. Execute stores the ID, rebuilds the texts so the sender label carries it,
 * refills the list with the first row selected, and then runs the dialog. OK or a double-click on
 * a row accepts; Cancel rejects.
 */
#include "ui/TFLearn_Eep.h"

#include "ui/ListenTexts.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace fabrello::ui {

namespace lt = listen_text;

TFLearn_Eep::TFLearn_Eep(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFLearn_Eep");
    auto* code = Make_Code_Label(this);
    L_SW_Desc = Make_Desc_Label(this);
    L_Learn_Sender = Make_Label(this, "L_Learn_Sender");
    L_Learn_Sender->setWordWrap(true);
    LB_Learn_Eeps = new QListWidget(this);
    LB_Learn_Eeps->setObjectName("LB_Learn_Eeps");
    L_Learn_Sender->setBuddy(LB_Learn_Eeps);
    auto* buttons = Make_Ok_Cancel_Row(this, Btn_OK, Btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(L_SW_Desc);
    layout->addWidget(L_Learn_Sender);
    layout->addWidget(LB_Learn_Eeps, 1);
    layout->addLayout(buttons);
    resize(420, 360);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(LB_Learn_Eeps, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    Set_Lang();
}

void TFLearn_Eep::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[lt::Choose_Title]));
    L_SW_Desc->setText(qs(m[lt::Choose_Desc]));
    // The "%1" in the label becomes m_id, so this text is only right after m_id is set; the
    // constructor's call shows it with an empty ID, and Execute calls Set_Lang again once the ID
    // is known.
    L_Learn_Sender->setText(qs(m[lt::Choose_Text]).replace("%1", qs(m_id)));
    Btn_OK->setText(qs(m[lt::Choose_Add]));
    Btn_Cancel->setText(qs(m[lt::Choose_Ignore]));
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
}

std::string TFLearn_Eep::Execute(const std::string& id, const std::vector<std::string>& eeps)
{
    m_id = id;
    Set_Lang();
    LB_Learn_Eeps->clear();
    for (const auto& e : eeps)
        LB_Learn_Eeps->addItem(qs(e));
    // With an empty EEP list no row becomes current, so the check below returns an empty text even
    // after OK.
    LB_Learn_Eeps->setCurrentRow(0);
    LB_Learn_Eeps->setFocus();
    // A rejection and an accept with no current row both give the same empty text that means
    // "ignore".
    if (exec() != QDialog::Accepted || !LB_Learn_Eeps->currentItem())
        return {};
    return ss(LB_Learn_Eeps->currentItem()->text());
}

} // namespace fabrello::ui
