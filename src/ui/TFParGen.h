#pragma once
// Step 2, communication parameters: the collapsible panels of this product
// variant, loaded from ParGen.xml at every showing and saved by OK after the
// data check. Layout, checks and the file live in the parameters library; the
// dialog copies values between its controls and a ParameterSet.
#include "parameters/PanelLayout.h"
#include "parameters/ParameterSet.h"
#include "ui/UiContext.h"

#include <QAbstractButton>
#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace fabrello::ui {

// The title bar of a panel: a check button (open or folded) drawn as a flat
// bar with an arrow and the title at the left.
class PanelTitleBar : public QAbstractButton {
    Q_OBJECT
public:
    explicit PanelTitleBar(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter folds or opens the panel, as Space does, instead of reaching the
    // dialog's default button.
    void keyPressEvent(QKeyEvent* event) override;
};

// One collapsible titled panel of the stack: a title bar that folds the body
// away, and a body whose rows the dialog places.
class ParPanel : public QWidget {
    Q_OBJECT
public:
    ParPanel(QWidget* parent, std::string_view name, const QString& title);

    QWidget* body() const { return m_body; }
    QAbstractButton* titleBar() const { return m_title; }
    void setTitle(const QString& title);
    QString title() const;
    // The height with the body shown; the panel is shorter while folded.
    void setExpandedHeight(int height);
    int expandedHeight() const { return m_expandedHeight; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

    // Run once, just before the panel is first shown (builds its rows).
    std::function<void()> beforeFirstShow;

Q_SIGNALS:
    void bodyResized();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyHeight();

    PanelTitleBar* m_title;
    QWidget* m_body;
    int m_expandedHeight = 0;
    bool m_collapsed = false;
};

class TFParGen : public QDialog {
    Q_OBJECT
public:
    TFParGen(UiContext& ctx, QWidget* parent);

    void Set_Lang();
    // Loads ParGen.xml into the controls, clears Is_Change and refreshes the
    // layout. Throws fabrello::Error for a file that cannot be read or parsed.
    Q_INVOKABLE void FormShow();
    // FormShow, then modal.
    int Execute();

    void Btn_OKClick();
    void Btn_CancelClick();
    // Escape and the window's close box act as Cancel.
    void reject() override;

    // Shows and hides the rows by the check boxes and recomputes the panel heights.
    void Move_GroupBoxs();

    // The values the controls hold, and the reverse.
    parameters::ParameterSet Gather() const;
    void Apply(const parameters::ParameterSet& values);

    bool Is_Change = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowWidgets {
        const parameters::PanelRow* row;
        QWidget* caption;
        std::vector<QWidget*> fields;
        QAbstractButton* toggle = nullptr;  // a password row's show-text toggle
    };
    struct PanelWidgets {
        const parameters::PanelDef* def;
        ParPanel* panel;
        std::vector<RowWidgets> rows;
        std::vector<parameters::RowPlacement> placement;
        bool built = false;  // rows created
    };

    void buildPanel(const parameters::PanelDef& def, bool withRows);
    void buildRows(PanelWidgets& p);
    void Build_Family_Rows(PanelWidgets& p);
    void Order_TAB_Panels();
    void placeRows(PanelWidgets& p);
    void Fit_Caption_Column();
    // The height of the multi-line text fields: about six lines, more when
    // the dialog is taller than its panels need.
    int textFieldHeight();
    void connectChangeTracking();
    // The check-box and list states the show/hide rules depend on.
    parameters::PanelState panelState() const;
    void changed();
    bool wheelOverStack(QWidget* widget, QEvent* event);
    bool octetKey(QWidget* edit, QEvent* event);

    UiContext& m_ctx;
    std::map<std::string, QWidget*, std::less<>> m_controls;
    std::vector<PanelWidgets> m_panels;
    QVBoxLayout* m_stackLayout;
    QScrollArea* CPG;
    QLabel* L_SW_Desc;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    bool m_loading = false;
    int m_captionWidth = 150;
    bool m_placing = false;  // re-placing the panels after the view was resized
};

} // namespace fabrello::ui
