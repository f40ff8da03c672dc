#pragma once
// Step 1, new configuration: asks for a name and creates the configuration
// folder, which becomes the active configuration.
#include "ui/UiContext.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fabrello::ui {

class TFNew_Project : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 331;
    static constexpr int Client_Height = 162;

    TFNew_Project(UiContext& ctx, QWidget* parent);

    void Set_Lang();
    // Empties the name field and gives it the focus (before each showing).
    Q_INVOKABLE void FormShow();
    // FormShow, then modal; QDialog::Accepted when a configuration was created.
    int Execute();
    // Creates the configuration named as typed; the dialog stays open on an error.
    void Btn_OKClick();

private:
    UiContext& m_ctx;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QLineEdit* E_New_Proj;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace fabrello::ui
