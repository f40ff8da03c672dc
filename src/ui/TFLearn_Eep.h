#pragma once
// Learning, for a telegram that does not announce its EEP (RPS, 1BS, a 4BS
// teach-in without EEP): the unknown sender's ID and the catalogue EEPs that
// fit the telegram; the user picks one to add the device, or ignores the sender.
#include "ui/UiContext.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace fabrello::ui {

class TFLearn_Eep : public QDialog {
    Q_OBJECT
public:
    TFLearn_Eep(UiContext& ctx, QWidget* parent);

    void Set_Lang();
    // Shows the ID and the EEPs (the first chosen); the chosen EEP's text after
    // OK, an empty text when the sender is ignored.
    std::string Execute(const std::string& id, const std::vector<std::string>& eeps);

private:
    UiContext& m_ctx;
    std::string m_id;
    QLabel* L_SW_Desc;
    QLabel* L_Learn_Sender;
    QListWidget* LB_Learn_Eeps;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace fabrello::ui
