#pragma once
// The telegram monitor of Step 3: a live table of the telegrams heard from
// the telegram source, decoded with the configuration as it stands in the
// EnOcean access editor (time, sender, known or not, dBm, repeaters, RORG,
// EEP and case, the result, and each variable with its raw and engineering
// value and the bytes it writes). A filter by sender, pause, clear, and saving
// the rows shown as a replay file. It keeps a fixed number of rows, dropping
// the oldest, and redraws at most a few times a second however fast rows come.
#include "listen/TelegramLog.h"
#include "ui/UiContext.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace fabrello::ui {

class TelegramListener;
class TelegramTableModel;

class TFTelegram_Monitor : public QDialog {
    Q_OBJECT
public:
    static constexpr size_t Rows_Kept = 1000;
    static constexpr int Refresh_Ms = 100;
    static constexpr int Client_Width = 1100;
    static constexpr int Client_Height = 480;

    TFTelegram_Monitor(UiContext& ctx, TelegramListener& listener, QWidget* parent);
    ~TFTelegram_Monitor() override;

    void Set_Lang();
    // Starts listening (a hold on the listener) and shows the window; throws
    // fabrello::Error when the source cannot be opened (the window stays closed).
    void Open();

    void Btn_PauseClick();
    void Btn_ClearClick();
    // Asks for a file name (the overwrite question for an existing file) and
    // writes the rows shown as a replay file, atomically.
    void Btn_SaveClick();

    const listen::TelegramLog& Log() const { return m_log; }
    // The rows the table shows (the filter applied), oldest first.
    std::vector<const listen::TelegramRow*> Shown_Rows() const;
    // Makes the table show what has come in (tests; otherwise a timer does it).
    void Refresh();

protected:
    void done(int result) override;

private:
    void rowsArrived(const std::vector<listen::TelegramRow>& rows);
    void sourceEnded(const QString& why);
    void showStatus();
    void fitColumns();

    UiContext& m_ctx;
    TelegramListener& m_listener;
    bool m_holding = false;
    bool m_paused = false;
    bool m_dirty = false;
    QString m_ended;
    listen::TelegramLog m_log{Rows_Kept};
    uint64_t m_heard = 0;
    std::unique_ptr<TelegramTableModel> m_model;
    QTimer* m_refresh;

    QLabel* L_SW_Desc;
    QLabel* L_Sender_Filter;
    QLineEdit* E_Sender_Filter;
    QPushButton* Btn_Pause;
    QPushButton* Btn_Clear;
    QPushButton* Btn_Save;
    QPushButton* Btn_Close;
    QTableView* TV_Telegrams;
    QLabel* L_Status;
};

// The texts of a row as the monitor shows them, column by column (tests and
// the saved file's reader check them against each other).
QStringList Monitor_Row_Texts(const shell::MessageTable& messages, const listen::TelegramRow& row,
                              const QDateTime& start);

} // namespace fabrello::ui
