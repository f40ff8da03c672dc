#pragma once
// Listening in the EnOcean access editor: the learn button and the telegram
// monitor share one telegram listener, which decodes with the editor's
// configuration as it stands (compiled again when it changes). While learning,
// a known sender is highlighted in the device list, a teach-in of an unknown
// sender adds the device through the device and variable dialogs, and an RPS
// or 1BS sender is offered with the EEPs that fit it. Everything stops when
// the editor closes. Nothing heard is written anywhere.
#include "enocean/Catalog.h"
#include "listen/Learn.h"
#include "listen/TelegramRow.h"
#include "ui/UiContext.h"

#include <QObject>
#include <QString>

#include <optional>
#include <set>
#include <string>
#include <vector>

class QPushButton;
class QTimer;

namespace fabrello::ui {

class TFEnOcean_SetAccess2;
class TFLearn_Eep;
class TFTelegram_Monitor;
class TelegramListener;

class EnOceanListening : public QObject {
    Q_OBJECT
public:
    // How often the editor's configuration is compared with the one decoding.
    static constexpr int Sync_Ms = 1000;

    EnOceanListening(UiContext& ctx, const enocean::TCatalog_EnOcean& catalog, TFEnOcean_SetAccess2& editor,
                     QPushButton* learn, QPushButton* monitor);
    ~EnOceanListening() override;

    void Set_Lang();
    // The learn button: starts or stops learning.
    void Btn_LearnClick();
    // Opens the telegram monitor (listening while it is open).
    void Btn_MonitorClick();
    // The editor closes: learning stops, the monitor closes, the source closes.
    void Stop();

    bool Learning() const { return m_learning; }
    TelegramListener& Listener() { return *m_listener; }
    TFTelegram_Monitor& Monitor() { return *m_monitor; }
    TFLearn_Eep& Chooser() { return *m_chooser; }
    // Compiles the editor's configuration now when it changed since the last time.
    void Sync_Configuration();

private:
    void rowsArrived(const std::vector<listen::TelegramRow>& rows);
    void sourceEnded(const QString& why);
    void learnNext();
    void showLearnState();

    UiContext& m_ctx;
    TFEnOcean_SetAccess2& m_editor;
    QPushButton* m_learnButton;
    QPushButton* m_monitorButton;
    TelegramListener* m_listener;
    TFTelegram_Monitor* m_monitor;
    TFLearn_Eep* m_chooser;
    QTimer* m_sync;
    bool m_learning = false;
    bool m_busy = false;                       // a learning dialog is open
    std::optional<listen::LearnStep> m_next;   // the proposal waiting for the dialogs
    std::set<std::string> m_ignored;          // senders the user turned down while learning
    std::string m_compiled;                    // the configuration the listener decodes with
    QString m_endMessage;                      // why the source ended, told after a pending proposal
};

} // namespace fabrello::ui
