#pragma once
// The updater's window: the device, one row per operation with its own
// progress bar, the overall progress, bytes, retries and time, and the result.
// The transfer runs on a worker thread; the window only shows its progress.
#include "shell/MessageTable.h"
#include "updater/Updater.h"

#include <QDialog>

#include <atomic>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace fabrello::ui {

class TFEthernet_Update : public QDialog {
    Q_OBJECT
public:
    // 'handOff' is loaded already (Load_Hand_Off); when it was refused, pass
    // nullopt and the refusal text in 'refusal': the window then shows it and
    // sends nothing.
    TFEthernet_Update(const shell::MessageTable& messages, std::optional<updater::HandOff> handOff,
                      const std::string& refusal = {}, QWidget* parent = nullptr);
    ~TFEthernet_Update() override;

    // Starts the transfer (nothing happens for a refused hand-off file).
    void Start(boot::ClientOptions options = {});
    bool Finished() const { return m_finished; }
    int Status() const { return m_status; }
    // How long the window stays open after a success.
    void Set_Close_Delay(int ms) { m_closeDelayMs = ms; }

    void Set_Lang();

Q_SIGNALS:
    // Every progress picture the window showed (tests and screenshots watch it).
    void progressShown(double share, bool finished);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void showProgress(const updater::UpdateProgress& p);
    void Btn_CloseClick();
    void setCloseText();
    QString phaseText(const std::string& phase) const;
    QString resultHeadline(int status) const;

    const shell::MessageTable& m_messages;
    std::optional<updater::HandOff> m_handOff;
    std::string m_refusal;

    QLabel* L_SW_Desc;
    QLabel* L_Device;
    QLabel* L_Device_Value;
    QTableWidget* ASG_Operations;
    QLabel* L_Total;
    QProgressBar* PB_Total;
    QLabel* L_Bytes;
    QLabel* L_Bytes_Value;
    QLabel* L_Retries;
    QLabel* L_Retries_Value;
    QLabel* L_Elapsed;
    QLabel* L_Elapsed_Value;
    QLabel* L_Result;
    QPushButton* Btn_Close;

    updater::UpdateProgress m_last;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
    bool m_running = false;
    bool m_finished = false;
    int m_status = updater::Exit_Success;
    int m_closeDelayMs = 3000;
};

} // namespace fabrello::ui
