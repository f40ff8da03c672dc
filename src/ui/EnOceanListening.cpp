/*
 * Connects the learn and monitor buttons of the EnOcean access editor to one TelegramListener, the
 * monitor dialog and the EEP chooser, which the constructor creates as Qt children. A timer
 * recompiles the editor's device list into the listener whenever its XML text changes, and it runs
 * while learning or while the monitor is open. Arriving rows become learn steps. One proposal at a
 * time waits in m_next until learnNext opens the dialogs, and m_busy keeps further rows from being
 * learned meanwhile. Stop must run when the editor closes.
 */
#include "ui/EnOceanListening.h"

#include "base/Error.h"
#include "enocean/EnOceanFile.h"
#include "ui/Guarded.h"
#include "ui/ListenTexts.h"
#include "ui/TFEnOcean_SetAccess2.h"
#include "ui/TFLearn_Eep.h"
#include "ui/TFTelegram_Monitor.h"
#include "ui/TelegramListener.h"
#include "ui/Widgets.h"

#include <QPushButton>
#include <QTimer>

#include <utility>

namespace fabrello::ui {

namespace lt = listen_text;

EnOceanListening::EnOceanListening(UiContext& ctx, const enocean::TCatalog_EnOcean& catalog,
                                   TFEnOcean_SetAccess2& editor, QPushButton* learn, QPushButton* monitor)
    : QObject(&editor), m_ctx(ctx), m_editor(editor), m_learnButton(learn), m_monitorButton(monitor)
{
    m_listener = new TelegramListener(ctx, catalog, this);
    m_monitor = new TFTelegram_Monitor(ctx, *m_listener, &editor);
    m_chooser = new TFLearn_Eep(ctx, &editor);
    m_sync = new QTimer(this);
    m_sync->setInterval(Sync_Ms);
    connect(m_sync, &QTimer::timeout, this, [this] {
        // A configuration that does not compile while it is being edited keeps
        // the last one decoding; the editor's OK tells what is wrong with it.
        try {
            Sync_Configuration();
        } catch (const Error&) {
        }
    });
    // The button is checkable so it shows whether learning runs. showLearnState sets the check
    // from m_learning, not from the click.
    m_learnButton->setCheckable(true);
    connect(m_learnButton, &QPushButton::clicked, this, &EnOceanListening::Btn_LearnClick);
    connect(m_monitorButton, &QPushButton::clicked, this, &EnOceanListening::Btn_MonitorClick);
    connect(m_listener, &TelegramListener::rowsArrived, this, &EnOceanListening::rowsArrived);
    connect(m_listener, &TelegramListener::sourceEnded, this, &EnOceanListening::sourceEnded);
    // Learning and the monitor share one timer, so closing the monitor stops it only when learning
    // does not need it.
    connect(m_monitor, &QDialog::finished, this, [this] {
        if (!m_learning)
            m_sync->stop();
    });
}

EnOceanListening::~EnOceanListening() = default;

void EnOceanListening::Set_Lang()
{
    const auto& m = m_ctx.messages();
    m_learnButton->setText(qs(m[lt::Learn]));
    m_learnButton->setToolTip(qs(m[lt::Learn_Tip]));
    m_monitorButton->setText(qs(m[lt::Monitor]));
    m_monitorButton->setToolTip(qs(m[lt::Monitor_Tip]));
    m_monitor->Set_Lang();
    m_chooser->Set_Lang();
}

void EnOceanListening::Sync_Configuration()
{
    // Device lists are compared by their XML text. m_compiled changes only after Set_Devices
    // returns, so a list that failed to compile is tried again on the next tick.
    const std::string text = enocean::EnOcean_Xml_Text(m_editor.Editor().DevList);
    if (text == m_compiled)
        return;
    m_listener->Set_Devices(m_editor.Editor().DevList);
    m_compiled = text;
}

void EnOceanListening::Btn_LearnClick()
{
    // Turning learning off drops any waiting proposal and releases the source. The timer keeps
    // running while the monitor is visible.
    if (m_learning) {
        m_learning = false;
        m_next.reset();
        m_listener->Release();
        if (!m_monitor->isVisible())
            m_sync->stop();
    } else {
        // The configuration is compiled and the source acquired before m_learning is set, so if
        // either throws, learning stays off. Turned-down senders are forgotten at each start.
        guarded(m_ctx.prompter, [&] {
            Sync_Configuration();
            m_listener->Acquire();
            m_learning = true;
            m_ignored.clear();
            m_sync->start();
        });
    }
    // Runs on both paths, so the checked state follows m_learning even when starting threw.
    showLearnState();
}

void EnOceanListening::Btn_MonitorClick()
{
    // If compiling or opening throws, the timer is not started.
    guarded(m_ctx.prompter, [&] {
        Sync_Configuration();
        m_monitor->Open();
        m_sync->start();
    });
}

void EnOceanListening::Stop()
{
    // Clears the waiting proposal and any held end message. It also clears m_compiled, so the next
    // start compiles the device list afresh.
    m_learning = false;
    m_next.reset();
    m_endMessage.clear();
    m_sync->stop();
    if (m_monitor->isVisible())
        m_monitor->reject();
    m_listener->Stop();
    m_compiled.clear();
    showLearnState();
}

void EnOceanListening::showLearnState()
{
    // The blocker keeps the signals setChecked emits from reaching connected slots.
    const QSignalBlocker block(m_learnButton);
    m_learnButton->setChecked(m_learning);
}

void EnOceanListening::sourceEnded(const QString& why)
{
    if (!m_learning)
        return;
    // A replay file that ended leaves nothing more to learn from; a lost
    // connection has closed the source. A proposal its last telegrams made is
    // still offered, and the reason told after it.
    m_learning = false;
    // The source is released only while the listener still reports listening.
    if (m_listener->Listening())
        m_listener->Release();
    if (!m_monitor->isVisible())
        m_sync->stop();
    showLearnState();
    // With a proposal waiting or a dialog open, the reason is held for learnNext to show after the
    // dialogs. Otherwise it is shown now.
    if (m_next || m_busy)
        m_endMessage = why;
    else
        m_ctx.prompter.Information(why.toStdString());
}

void EnOceanListening::rowsArrived(const std::vector<listen::TelegramRow>& rows)
{
    // Rows that arrive while a dialog is open are dropped, not queued.
    if (!m_learning || m_busy)
        return;
    for (const auto& row : rows) {
        listen::LearnStep step = listen::Learn_From(row, m_editor.Editor().DevList);
        switch (step.Action) {
        case listen::LearnAction::None:
            break;
        case listen::LearnAction::Highlight:
            m_editor.Highlight_Device(step.Device);
            break;
        case listen::LearnAction::Teach_In:
        case listen::LearnAction::Offer:
            // Only the first teach-in or offer is kept. Later ones, and senders the user turned
            // down, are skipped until learnNext has taken it.
            if (m_next || m_ignored.count(step.Id))
                break;
            m_next = std::move(step);
            // The dialogs open outside the source's handler.
            QTimer::singleShot(0, this, &EnOceanListening::learnNext);
            break;
        }
    }
}

void EnOceanListening::learnNext()
{
    if (!m_next || m_busy)
        return;
    const listen::LearnStep step = std::move(*m_next);
    m_next.reset();
    // The list may have gained the device since the telegram came.
    const uint32_t id = uint32_t(std::stoul(step.Id, nullptr, 16));
    if (listen::Find_Device_Id(m_editor.Editor().DevList, id) < 0) {
        m_busy = true;
        bool added = false;
        // A teach-in brings its own EEP. An offer needs the user's pick, and an empty or
        // unparsable choice adds nothing.
        if (step.Action == listen::LearnAction::Teach_In) {
            added = m_editor.Learn_Device(step.Id, &*step.Eep);
        } else {
            const std::string chosen = m_chooser->Execute(step.Id, step.Candidates);
            enocean::TRorFunTyp eep;
            if (!chosen.empty() && listen::Parse_Eep_Text(chosen, eep))
                added = m_editor.Learn_Device(step.Id, &eep);
        }
        // A sender that was not added is remembered, so it is not proposed again until learning
        // restarts.
        if (!added)
            m_ignored.insert(step.Id);
        m_busy = false;
        // The monitor and the highlighting know the new device at once.
        guarded(m_ctx.prompter, [&] { Sync_Configuration(); });
    }
    // m_next was cleared above, so a held end message is shown once these dialogs are done, unless
    // a new proposal arrived meanwhile.
    if (!m_endMessage.isEmpty() && !m_next) {
        const QString why = std::exchange(m_endMessage, QString());
        m_ctx.prompter.Information(why.toStdString());
    }
}

} // namespace fabrello::ui
