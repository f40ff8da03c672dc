/*
 * A dialog shows configuration-check findings in a three-column table and either asks for a
 * decision or only lists them. Each Execute call runs Prepare, which clears Chosen, sets the mode
 * through setAsking (label, button texts, which buttons are visible, the default button) and fills
 * the table through fill, and then runs exec. fill keeps a sorted copy in m_findings, which
 * Set_Lang reuses to rebuild every text when the language changes. Rows stay one line high, and
 * showWhole grows only the current row to its contents.
 */
#include "ui/TFLint_Findings.h"

#include "commission/EditorCheck.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fabrello::ui {

namespace {
// Message indexes of the dialog.
enum : int {
    kTitle = 60, kAskText = 61, kListText = 62, kLevelHeader = 63, kWhereHeader = 64, kFindingHeader = 65,
    kError = 66, kWarning = 67, kNote = 68, kUpdateAnyway = 69, kCancel = 70, kClose = 71,
    kUpdateAnywayHint = 72, kCancelHint = 73, kCloseHint = 74, kCounts = 75,
    // Indexes 81 to 85 are the texts of the saving mode, which replace the update texts when
    // m_saving is set.
    kSaveAnyway = 81, kBack = 82, kSaveAnywayHint = 83, kBackHint = 84, kSaveAskText = 85
};
} // namespace

TFLint_Findings::TFLint_Findings(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFLint_Findings");
    setSizeGripEnabled(true);
    L_SW_Desc = Make_Label(this, "L_SW_Desc");
    L_SW_Desc->setWordWrap(true);
    L_Counts = Make_Label(this, "L_Counts");
    // It starts with no rows and three columns: level, place and sentence.
    ACG_Findings = new QTableWidget(0, 3, this);
    ACG_Findings->setObjectName("ACG_Findings");
    ACG_Findings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ACG_Findings->setSelectionBehavior(QAbstractItemView::SelectRows);
    ACG_Findings->setSelectionMode(QAbstractItemView::SingleSelection);
    ACG_Findings->setWordWrap(true);
    ACG_Findings->verticalHeader()->hide();
    // The level column fits its contents, the place column starts at 260 pixels and can be resized
    // by the user, and the sentence column takes the rest of the width.
    ACG_Findings->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ACG_Findings->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    ACG_Findings->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    ACG_Findings->setColumnWidth(1, 260);
    // This is read before any row is resized: the default one-line height, used to collapse rows
    // back to one line.
    m_lineHeight = ACG_Findings->verticalHeader()->defaultSectionSize();
    Btn_Update_Anyway = Make_Button(this, "Btn_Update_Anyway");
    Btn_Cancel = Make_Button(this, "Btn_Cancel");
    Btn_Close = Make_Button(this, "Btn_Close");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(L_Counts, 1);
    buttons->addWidget(Btn_Update_Anyway);
    buttons->addWidget(Btn_Cancel);
    buttons->addWidget(Btn_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(L_SW_Desc);
    layout->addWidget(ACG_Findings, 1);
    layout->addLayout(buttons);
    resize(760, 340);

    connect(ACG_Findings, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) { showWhole(row, previous); });
    // A double-click never counts as "anyway": it closes through reject, so an asking showing does
    // not return Accepted, and the caller reads Chosen to open the finding's place.
    connect(ACG_Findings, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // The bound check keeps the index inside m_findings.
        if (row < 0 || row >= int(m_findings.size()))
            return;
        Chosen = m_findings[size_t(row)];
        reject();
    });
    // Only this button accepts; Cancel (or Back) and Close both reject.
    connect(Btn_Update_Anyway, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(ACG_Findings, Btn_Update_Anyway);
    setTabOrder(Btn_Update_Anyway, Btn_Cancel);
    setTabOrder(Btn_Cancel, Btn_Close);
    // The listing mode is set before Set_Lang, so the first texts are the list texts; at
    // construction m_findings is empty and fill builds an empty table.
    setAsking(false, false);
    Set_Lang();
}

QString TFLint_Findings::Level_Text(commission::Level level) const
{
    const auto& m = m_ctx.messages();
    switch (level) {
    case commission::Level::Error: return qs(m[kError]);
    case commission::Level::Warning: return qs(m[kWarning]);
    case commission::Level::Note: return qs(m[kNote]);
    }
    // This is reached only for a level outside the three cases, which leaves the cell empty.
    return {};
}

void TFLint_Findings::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[kTitle]));
    ACG_Findings->setHorizontalHeaderLabels({qs(m[kLevelHeader]), qs(m[kWhereHeader]), qs(m[kFindingHeader])});
    setButtonTexts();
    // Passing the member itself makes fill skip the copy and the sort and rebuild only the texts.
    fill(m_findings);
}

void TFLint_Findings::setButtonTexts()
{
    const auto& m = m_ctx.messages();
    // Listing uses kListText; asking uses kSaveAskText when saving and kAskText otherwise.
    L_SW_Desc->setText(qs(m[!m_asking ? kListText : m_saving ? kSaveAskText : kAskText]));
    // When listing, m_saving is false, so the hidden asking buttons keep the update texts.
    Btn_Update_Anyway->setText(qs(m[m_saving ? kSaveAnyway : kUpdateAnyway]));
    Btn_Cancel->setText(qs(m[m_saving ? kBack : kCancel]));
    Btn_Close->setText(qs(m[kClose]));
    Btn_Update_Anyway->setToolTip(qs(m[m_saving ? kSaveAnywayHint : kUpdateAnywayHint]));
    Btn_Cancel->setToolTip(qs(m[m_saving ? kBackHint : kCancelHint]));
    Btn_Close->setToolTip(qs(m[kCloseHint]));
    Assign_Mnemonics({Btn_Update_Anyway, Btn_Cancel, Btn_Close});
}

void TFLint_Findings::showWhole(int row, int previous)
{
    // One line per finding keeps the list readable; the chosen one shows its
    // whole sentence.
    if (previous >= 0 && previous < ACG_Findings->rowCount())
        ACG_Findings->setRowHeight(previous, m_lineHeight);
    // With word wrap on, resizing the row to its contents shows the whole sentence.
    if (row >= 0 && row < ACG_Findings->rowCount())
        ACG_Findings->resizeRowToContents(row);
}

void TFLint_Findings::fill(const std::vector<commission::Finding>& findings)
{
    // The address test avoids a self-copy when Set_Lang passes m_findings, and only new input is
    // sorted with errors first.
    if (&findings != &m_findings) {
        m_findings = findings;
        commission::Sort_By_Level(m_findings);
    }
    // The place and the sentence in the current language; the command line
    // prints the same findings in English.
    const auto& m = m_ctx.messages();
    // Setting the row count drops the rows of a longer earlier list; setItem below replaces the
    // items of the rows that remain.
    ACG_Findings->setRowCount(int(m_findings.size()));
    for (int r = 0; r < int(m_findings.size()); ++r) {
        const auto& f = m_findings[size_t(r)];
        const std::string where = commission::Finding_Where(f, m);
        ACG_Findings->setItem(r, 0, new QTableWidgetItem(Level_Text(f.Severity)));
        // The place is the file alone when Finding_Where gives no text, otherwise "file, where".
        ACG_Findings->setItem(r, 1, new QTableWidgetItem(qs(where.empty() ? f.File : f.File + ", " + where)));
        ACG_Findings->setItem(r, 2, new QTableWidgetItem(qs(commission::Finding_Text(f, m))));
        // The tooltips carry the full place and sentence, which a one-line row may cut off.
        ACG_Findings->item(r, 1)->setToolTip(ACG_Findings->item(r, 1)->text());
        ACG_Findings->item(r, 2)->setToolTip(ACG_Findings->item(r, 2)->text());
    }
    // Every row goes back to one line, because a row grown in an earlier showing keeps its height
    // through setItem.
    for (int r = 0; r < ACG_Findings->rowCount(); ++r)
        ACG_Findings->setRowHeight(r, m_lineHeight);
    // A current row kept across a refill, such as a language change, is grown again; -1 means
    // there is no earlier row to collapse.
    if (ACG_Findings->currentRow() >= 0)
        showWhole(ACG_Findings->currentRow(), -1);
    const commission::FindingCounts n = commission::Count_Findings(m_findings);
    // The counts text takes three arguments in order: errors, warnings, notes.
    L_Counts->setText(qs(m[kCounts]).arg(n.Errors).arg(n.Warnings).arg(n.Notes));
}

void TFLint_Findings::setAsking(bool asking, bool saving)
{
    m_asking = asking;
    // Saving only counts while asking, so a listing never shows the save texts.
    m_saving = asking && saving;
    setButtonTexts();
    Btn_Update_Anyway->setVisible(asking);
    Btn_Cancel->setVisible(asking);
    Btn_Close->setVisible(!asking);
    // An update despite errors must be chosen on purpose: Cancel is the
    // default and has the focus when the dialog opens.
    for (QPushButton* b : {Btn_Update_Anyway, Btn_Cancel, Btn_Close})
        b->setDefault(false);
    // Each of the three buttons loses its default flag first, since any of them may still hold it
    // from an earlier showing.
    Set_Default_Button(asking ? Btn_Cancel : Btn_Close);
}

void TFLint_Findings::Prepare(const std::vector<commission::Finding>& findings, bool asking, bool saving)
{
    // Clearing Chosen keeps a double-click from an earlier showing from being read again.
    Chosen.reset();
    setAsking(asking, saving);
    fill(findings);
    (asking ? Btn_Cancel : Btn_Close)->setFocus();
}

int TFLint_Findings::Execute_Errors(const std::vector<commission::Finding>& findings)
{
    Prepare(findings, true);
    return exec();
}

int TFLint_Findings::Execute_Save_Errors(const std::vector<commission::Finding>& findings)
{
    Prepare(findings, true, true);
    return exec();
}

void TFLint_Findings::Execute_List(const std::vector<commission::Finding>& findings)
{
    Prepare(findings, false);
    // The result is not needed: the only button rejects, and Chosen tells whether a finding was
    // double-clicked.
    exec();
}

} // namespace fabrello::ui
