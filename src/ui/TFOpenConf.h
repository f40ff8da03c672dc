#pragma once
// Step 1, open configuration: lists the configuration folders and returns the
// chosen name in Name_Conf.
#include "ui/UiContext.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace fabrello::ui {

class TFOpenConf : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 377;
    static constexpr int Client_Height = 351;

    TFOpenConf(UiContext& ctx, QWidget* parent);

    void Set_Lang();
    // Lists the configurations and preselects the active one (ASCII case
    // ignored), else the first, else none.
    Q_INVOKABLE void FormShow();
    int Execute();

    std::vector<std::string> SL; // names found when the dialog was shown
    std::string Name_Conf;       // the selected name: the dialog's result

private:
    void ListBox1Click(int row);

    UiContext& m_ctx;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace fabrello::ui
