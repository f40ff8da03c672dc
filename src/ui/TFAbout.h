#pragma once
// The about box: product codes and version, with its captions in the user's
// language (taken again at each showing).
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

    // The captions from the message table.
    void Set_Lang();
    Q_INVOKABLE void FormShow();
    int Execute();
    // The maker's home page (the link label and the picture).
    void Label4Click();

private:
    UiContext& m_ctx;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label6;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label12;
    QPushButton* Btn_OK;
};

} // namespace fabrello::ui
