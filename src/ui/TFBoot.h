#pragma once
// Step 5, the update dialog: the device's address (Ethernet layout) or serial
// port (serial layout), what to transfer and whether to read it back. The
// update button checks that the device answers, remembers the choice, writes
// the hand-off file and starts the updater (the update library does the work).
#include "commission/Finding.h"
#include "shell/NetworkHelpers.h"
#include "update/EthernetUpdate.h"
#include "update/StartProgram.h"
#include "update/UpdateOptions.h"
#include "ui/UiContext.h"

#include <QDialog>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace fabrello::ui {

class TFLint_Findings;

class TFBoot : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 449;

    TFBoot(UiContext& ctx, QWidget* parent);
    ~TFBoot() override;

    // The layout, set by the caller before showing.
    enum class FormType { Serial = 0, Ethernet = 1 };
    FormType Form_Type = FormType::Ethernet;
    // Result of the latest echo attempt.
    update::EchoResult ping_res = update::EchoResult::None;
    // How long the updater is waited for.
    std::chrono::milliseconds Updater_Wait_Limit = update::kUpdaterWaitLimit;
    // Decides whether a serial device node is a port (the system's probe unless a test sets its own).
    std::function<bool(const std::filesystem::path&)> comProbe = shell::Probe_Serial_Device;

    // The findings of the check the update step ran before compiling: their
    // count is shown on Btn_Lint_Findings (hidden when there are none), which
    // opens the list in 'list'. Set before showing.
    void Set_Findings(std::vector<commission::Finding> findings, TFLint_Findings* list);
    // Shows the list; a finding double-clicked there closes this dialog too,
    // with the finding in Chosen_Finding for the caller to open.
    void Btn_Lint_FindingsClick();
    std::optional<commission::Finding> Chosen_Finding;

    void Set_Lang();
    // Lays the dialog out for Form_Type and fills it from the settings.
    Q_INVOKABLE void FormShow();
    // FormShow, then modal.
    int Execute();

    void Btn_UpdateClick();
    void update_ComPort();
    void Btn_COM_ListClick() { update_ComPort(); }

    // The values the controls hold, and the reverse.
    update::UpdateChoice Gather() const;
    void Apply(const update::UpdateChoice& choice);

    // True while the echo check runs or the updater is waited for.
    bool Busy() const { return m_phase != update::UpdatePhase::Idle; }
    // The status line (empty while idle).
    QString Status_Text() const;

    // Escape and the close box act as Cancel, except while busy.
    void reject() override;

Q_SIGNALS:
    // The updater was started and has ended (or is no longer waited for).
    void updaterEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class InputBlocker;

    void setPhase(update::UpdatePhase phase, const QString& status = {});
    void fitHeight();

    UiContext& m_ctx;
    std::vector<commission::Finding> m_findings;
    TFLint_Findings* m_findingsList = nullptr;
    update::UpdatePhase m_phase = update::UpdatePhase::Idle;
    std::unique_ptr<InputBlocker> m_blocker;
    QWidget* m_focusBeforeBusy = nullptr;

    QLabel* L_SW_Desc;
    QWidget* P_Title;
    QWidget* P_IP_Address;
    QWidget* P_Serial;
    QWidget* P_Eth_Search;
    QWidget* P_Options;
    QWidget* P_Button;
    QLabel* L_IP_Address;
    std::array<QLineEdit*, 4> E_IP{};
    QLabel* L_COM_Port;
    QComboBox* CB_COM_Port;
    QPushButton* Btn_COM_List;
    QLabel* L_List_Device;
    QPushButton* Btn_Search;
    QTableWidget* ACG_List_Devices;
    QCheckBox* CB_Find_All_Corvane;
    QLabel* L_Update_Option;
    QComboBox* CB_Update_Options;
    QCheckBox* CB_Update_Option_Read_Back;
    QLabel* L_Status;
    QPushButton* Btn_Lint_Findings;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Update;
};

} // namespace fabrello::ui
