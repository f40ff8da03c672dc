#pragma once
// The name of the PROFINET GSDML file: a fixed first part, a part the user
// types (kept from one showing to the next) and a fixed last part holding the
// date the program started. OK composes Name_File_XML; the main window then
// runs the export with it.
#include "ui/UiContext.h"

#include <QDialog>

#include <ctime>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fabrello::ui {

class TFProfinetFileName : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 540;
    static constexpr int Client_Height = 205;

    // FormCreate: the two fixed parts (the second from today's date), texts.
    TFProfinetFileName(UiContext& ctx, QWidget* parent);

    void Set_Lang();
    Q_INVOKABLE void FormShow();
    // FormShow, then modal.
    int Execute();

    // Composes Name_File_XML and closes with OK.
    void Btn_OKClick();

    // The date part, for a program started on another day than today (tests).
    void Set_Start_Date(const std::tm& localTime);

    std::string Name_File_XML;

private:
    UiContext& m_ctx;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* L_XML_Fix1;
    QLabel* Label4;
    QLineEdit* E_XML_User;
    QLabel* Label5;
    QLabel* L_XML_Fix2;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace fabrello::ui
