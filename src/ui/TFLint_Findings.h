#pragma once
// The findings of the configuration check: a list of level, place and
// sentence, in the current language, errors first. Before an update with
// errors it asks whether to update anyway; when an editor's OK found errors in
// its file it asks whether to save anyway (in both, the way back is the
// default and has the focus: going on with errors must be a choice);
// otherwise it only shows the list. A double-click on a finding closes the
// list with that finding chosen, so that its place can be opened.
#include "commission/Finding.h"
#include "ui/UiContext.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace fabrello::ui {

class TFLint_Findings : public QDialog {
    Q_OBJECT
public:
    TFLint_Findings(UiContext& ctx, QWidget* parent);

    void Set_Lang();

    // Shows the findings and asks; Accepted means "Update anyway".
    int Execute_Errors(const std::vector<commission::Finding>& findings);
    // Shows the findings with a Close button only.
    void Execute_List(const std::vector<commission::Finding>& findings);
    // An editor's OK found errors in its file: Accepted means "Save anyway",
    // anything else "Back" to the editor (the default).
    int Execute_Save_Errors(const std::vector<commission::Finding>& findings);

    // Fills the list and sets the buttons for one showing: asking (Update
    // anyway / Cancel, or Save anyway / Back when 'saving') or listing
    // (Close). The calls above begin with it. The list shows errors first, one
    // line per finding; the selected finding shows its whole sentence.
    void Prepare(const std::vector<commission::Finding>& findings, bool asking, bool saving = false);

    // The finding double-clicked in the last showing, which closed the list
    // (as Cancel, Back or Close) so that its place can be opened; empty otherwise.
    std::optional<commission::Finding> Chosen;

    // The text of a level in the current language.
    QString Level_Text(commission::Level level) const;

private:
    void fill(const std::vector<commission::Finding>& findings);
    void setAsking(bool asking, bool saving);
    void setButtonTexts();
    void showWhole(int row, int previous);

    UiContext& m_ctx;
    bool m_asking = false;
    bool m_saving = false;
    int m_lineHeight = 0;
    std::vector<commission::Finding> m_findings;
    QLabel* L_SW_Desc;
    QLabel* L_Counts;
    QTableWidget* ACG_Findings;
    QPushButton* Btn_Update_Anyway;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Close;
};

} // namespace fabrello::ui
