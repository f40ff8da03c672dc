#pragma once
// The options dialog: the language page, the connection options with the
// manual version check, and the table settings. OK stores the choices in the
// settings; the caller then saves them.
#include "shell/LanguagePage.h"
#include "ui/UiContext.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QTabWidget;
class QWidget;

namespace fabrello::ui {

class ClickLabel;

class TFSoftOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 480;
    static constexpr int Client_Height = 380;

    TFSoftOptions(UiContext& ctx, QWidget* parent);

    // Re-captions every window after a language was chosen (the main window's
    // Change_Language).
    std::function<void()> changeLanguage;
    // Runs after the user confirmed a new language and before its table is
    // read (the main window creates the dialogs that keep the start's texts).
    std::function<void()> beforeLanguageChange;

    void Set_Lang();
    Q_INVOKABLE void FormShow();
    int Execute();

    // Language page.
    void Create_Lang_List();
    void Update_Lang_Page(int p);
    void Btn_NextClick(bool next);
    void LangClick(int k);

    // Connection page.
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick();

    // Telegram source page: the serial ports of the system listed anew.
    void Btn_Refresh_PortsClick();
    // Asks for the replay file (starting in the folder of the one given) and
    // puts its name in the field; a cancelled choice changes nothing.
    void Btn_Replay_BrowseClick();
    void Update_Source();

    void Btn_OKClick();

    const shell::LanguagePage& Language_Page() const { return m_page; }

private:
    UiContext& m_ctx;
    shell::LanguagePage m_page;

    QLabel* L_SW_Desc;
    QTabWidget* PC_Options;
    QWidget* TS_Language;
    QWidget* TS_Con_Options;
    QWidget* TS_Soft_Settings;
    QLabel* L_Sel_Lang;
    QLabel* L_Page_Lang;
    QPushButton* Btn_Prev;
    QPushButton* Btn_Next;
    std::array<ClickLabel*, 6> I_L{};
    std::array<ClickLabel*, 6> L_L{};
    QCheckBox* CB_En_Con;
    QCheckBox* CB_Update;
    QPushButton* Btn_Check_Update;
    QLabel* LL_Check_Update;
    QCheckBox* CB_Soft_Set_Jump_Table;
    QCheckBox* CB_DoubleClick_Auto_Size;
    QWidget* TS_Telegram_Source;
    QLabel* L_Source;
    QRadioButton* RB_Source_Serial;
    QLabel* L_Serial_Port;
    QComboBox* CB_Serial_Port;
    QPushButton* Btn_Refresh_Ports;
    QPushButton* Btn_Replay_Browse;
    QRadioButton* RB_Source_Network;
    QLabel* L_Source_Host;
    QLineEdit* E_Source_Host;
    QLabel* L_Source_Port;
    QLineEdit* E_Source_Port;
    QRadioButton* RB_Source_Replay;
    QLabel* L_Replay_File;
    QLineEdit* E_Replay_File;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace fabrello::ui
