#pragma once
// The about box: product codes and version; its texts are the same in every language.
#include "ui/UiContext.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace fabrello::ui {

class ClickLabel;

class TFAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 425;
    static constexpr int Client_Height = 148;

    TFAbout(UiContext& ctx, QWidget* parent);

    Q_INVOKABLE void FormShow();
    int Execute();
    // The maker's home page (the link label and the picture).
    void Label4Click();

private:
    UiContext& m_ctx;
    QLabel* Label2;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label12;
    QPushButton* Btn_OK;
};

} // namespace fabrello::ui
