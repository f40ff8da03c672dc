/*
 * Runs a device update described by a hand-off on a worker thread and shows its progress. The
 * constructor builds one table row per operation from the hand-off's initial progress. Start
 * launches the thread, which calls Run_Update with a progress callback. Each progress picture is
 * queued to this window's thread, stored in m_last and drawn by showProgress. m_running,
 * m_finished and m_status are written only in those queued calls, while m_cancel is the atomic
 * flag handed to Run_Update. While a transfer runs, the Close button, Escape and the close box all
 * become a stop request. The destructor cancels and joins the worker.
 */
#include "ui/TFEthernet_Update.h"

#include "boot/Udp.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace fabrello::ui {
namespace {

// Message numbers of the updater window.
enum : int {
    // The enumerators count up from 960 in this order, so M_Operation is 961 and M_Restarting is
    // 989. Inserting a name in the middle shifts every later index.
    M_Device = 960, M_Operation, M_Address, M_Size, M_Progress, M_State, M_Overall, M_Bytes,
    M_Retries, M_Elapsed, M_Close, M_Stop, M_Waiting, M_Connecting, M_Erasing, M_Writing,
    M_Reading_Back, M_Checksum, M_Internal, M_Starting, M_Done, M_Failed, M_Success,
    M_Bad_Hand_Off, M_Not_Answering, M_Refused, M_Mismatch, M_Cancelled, M_Update_Failed,
    M_Restarting
};

// The column order matches the header labels in Set_Lang. Col_Count is the number of columns.
enum Column { Col_Operation, Col_Address, Col_Size, Col_Progress, Col_State, Col_Count };

QString hexAddress(uint32_t a)
{
    // At least five zero-padded hex digits in upper case. toUpper also turns the prefix into "0X",
    // which replace turns back. For example, 0x800 gives "0x00800" and 0x1f000 gives "0x1F000".
    return QStringLiteral("0x%1").arg(a, 5, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
}

int permille(uint64_t done, uint64_t total)
{
    // Integer share in thousandths, matching the 0 to 1000 range of every bar. For example, 512 of
    // 2048 gives 250. A zero total counts as complete (1000).
    return total ? int(done * 1000 / total) : 1000;
}

} // namespace

TFEthernet_Update::TFEthernet_Update(const shell::MessageTable& messages,
                                     std::optional<updater::HandOff> handOff, const std::string& refusal,
                                     QWidget* parent)
    : QDialog(parent), m_messages(messages), m_handOff(std::move(handOff)), m_refusal(refusal)
{
    setObjectName("TFEthernet_Update");
    // Falls back to a fixed title when there is no hand-off or its title is empty.
    const std::string title = m_handOff && !m_handOff->title.empty() ? m_handOff->title : "Ethernet Update";
    setWindowTitle(qs(title));

    QLabel* L_SW_Code = Make_Code_Label(this);
    L_SW_Desc = Make_Desc_Label(this);
    L_SW_Desc->setText(qs(title));
    L_Device = Make_Label(this, "L_Device");
    L_Device_Value = Make_Label(this, "L_Device_Value", m_handOff ? qs(m_handOff->deviceText) : QString("-"));
    QFont bold = L_Device_Value->font();
    bold.setBold(true);
    L_Device_Value->setFont(bold);

    ASG_Operations = new QTableWidget(this);
    ASG_Operations->setObjectName("ASG_Operations");
    ASG_Operations->setColumnCount(Col_Count);
    ASG_Operations->verticalHeader()->setVisible(false);
    ASG_Operations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ASG_Operations->setSelectionMode(QAbstractItemView::NoSelection);
    ASG_Operations->setFocusPolicy(Qt::NoFocus);
    ASG_Operations->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents except the progress column, which takes the remaining width.
    ASG_Operations->horizontalHeader()->setSectionResizeMode(Col_Progress, QHeaderView::Stretch);

    L_Total = Make_Label(this, "L_Total");
    PB_Total = new QProgressBar(this);
    PB_Total->setObjectName("PB_Total");
    PB_Total->setRange(0, 1000);
    PB_Total->setValue(0);
    PB_Total->setFormat("%p%");
    L_Bytes = Make_Label(this, "L_Bytes");
    L_Bytes_Value = Make_Label(this, "L_Bytes_Value");
    L_Retries = Make_Label(this, "L_Retries");
    L_Retries_Value = Make_Label(this, "L_Retries_Value", "0");
    L_Elapsed = Make_Label(this, "L_Elapsed");
    L_Elapsed_Value = Make_Label(this, "L_Elapsed_Value", "0.0 s");
    L_Result = Make_Label(this, "L_Result");
    L_Result->setWordWrap(true);
    L_Result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Three lines of room, so a headline plus a message appears without shifting the layout.
    L_Result->setMinimumHeight(L_Result->fontMetrics().height() * 3);
    L_Result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Btn_Close = Make_Button(this, "Btn_Close");
    Set_Default_Button(Btn_Close);

    auto* title_ = new QVBoxLayout;
    title_->addWidget(L_SW_Code);
    title_->addWidget(L_SW_Desc);
    auto* device = new QHBoxLayout;
    device->addWidget(L_Device);
    device->addWidget(L_Device_Value);
    device->addStretch();
    auto* figures = new QGridLayout;
    figures->addWidget(L_Total, 0, 0);
    figures->addWidget(PB_Total, 0, 1, 1, 5);
    figures->addWidget(L_Bytes, 1, 0);
    figures->addWidget(L_Bytes_Value, 1, 1);
    figures->addWidget(L_Retries, 1, 2);
    figures->addWidget(L_Retries_Value, 1, 3);
    figures->addWidget(L_Elapsed, 1, 4);
    figures->addWidget(L_Elapsed_Value, 1, 5);
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(3, 1);
    figures->setColumnStretch(5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(title_);
    layout->addLayout(device);
    layout->addWidget(ASG_Operations, 1);
    layout->addLayout(figures);
    layout->addWidget(L_Result);
    layout->addLayout(buttons);

    if (m_handOff) {
        // The row count is fixed here, from the picture before any transfer. showProgress later
        // updates only rows that exist in both that picture and the table.
        m_last = updater::Initial_Progress(*m_handOff);
        ASG_Operations->setRowCount(int(m_last.operations.size()));
        for (int r = 0; r < int(m_last.operations.size()); ++r) {
            const auto& op = m_last.operations[size_t(r)];
            ASG_Operations->setItem(r, Col_Operation, new QTableWidgetItem(qs(op.name)));
            ASG_Operations->setItem(r, Col_Address, new QTableWidgetItem(hexAddress(op.address)));
            auto* size = new QTableWidgetItem(QString::number(op.size));
            size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ASG_Operations->setItem(r, Col_Size, size);
            // Each bar is a cell widget that showProgress finds again with qobject_cast. The state
            // cell starts as an empty item so showProgress can set its text.
            auto* bar = new QProgressBar(ASG_Operations);
            bar->setObjectName(QStringLiteral("PB_Operation_%1").arg(r + 1));
            bar->setRange(0, 1000);
            bar->setValue(0);
            bar->setFormat("%p%");
            ASG_Operations->setCellWidget(r, Col_Progress, bar);
            ASG_Operations->setItem(r, Col_State, new QTableWidgetItem);
        }
    } else {
        // A refused hand-off finishes the window from the start. Start then does nothing, and
        // Close simply accepts.
        m_finished = true;
        m_status = updater::Exit_Bad_Hand_Off;
    }
    connect(Btn_Close, &QPushButton::clicked, this, &TFEthernet_Update::Btn_CloseClick);
    // Set_Lang draws m_last, so the rows must exist before it runs.
    Set_Lang();
    // Room for the longest state text and the table's rows without scrolling.
    ASG_Operations->setMinimumHeight(ASG_Operations->horizontalHeader()->sizeHint().height()
                                     + ASG_Operations->verticalHeader()->defaultSectionSize()
                                           * std::max(4, ASG_Operations->rowCount())
                                     + 4);
    // At least 640 px wide.
    resize(std::max(640, sizeHint().width()), sizeHint().height());
    Btn_Close->setFocus();
}

TFEthernet_Update::~TFEthernet_Update()
{
    // The worker captures this and reads *m_handOff. Raising m_cancel and joining ensures it has
    // returned before the members go.
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void TFEthernet_Update::Set_Lang()
{
    const auto& m = m_messages;
    L_Device->setText(qs(m[M_Device]) + ":");
    ASG_Operations->setHorizontalHeaderLabels({qs(m[M_Operation]), qs(m[M_Address]), qs(m[M_Size]),
                                               qs(m[M_Progress]), qs(m[M_State])});
    L_Total->setText(qs(m[M_Overall]) + ":");
    L_Bytes->setText(qs(m[M_Bytes]) + ":");
    L_Retries->setText(qs(m[M_Retries]) + ":");
    L_Elapsed->setText(qs(m[M_Elapsed]) + ":");
    setCloseText();
    // Redraws the last picture so the state texts change to the new language.
    showProgress(m_last);
    if (!m_handOff)
        L_Result->setText(qs(m[M_Bad_Hand_Off]) + "\n" + qs(m_refusal));
}

// Stop while a transfer runs, Close otherwise.
void TFEthernet_Update::setCloseText()
{
    Btn_Close->setText(qs(m_messages[m_running ? M_Stop : M_Close]));
    Assign_Mnemonics({Btn_Close});
}

QString TFEthernet_Update::phaseText(const std::string& phase) const
{
    // Maps the updater's phase names to messages. The empty phase shows as waiting, and an unknown
    // phase is shown as the updater wrote it.
    static const std::pair<const char*, int> kPhases[] = {
        {"", M_Waiting},           {"connect", M_Connecting},   {"restart", M_Restarting},
        {"erase", M_Erasing},      {"write", M_Writing},        {"read back", M_Reading_Back},
        {"checksum record", M_Checksum}, {"internal data", M_Internal},
        {"start application", M_Starting}, {"done", M_Done},
    };
    for (const auto& [name, index] : kPhases)
        if (phase == name)
            return qs(m_messages[index]);
    return qs(phase);
}

QString TFEthernet_Update::resultHeadline(int status) const
{
    switch (status) {
    case updater::Exit_Success: return qs(m_messages[M_Success]);
    case updater::Exit_Bad_Hand_Off: return qs(m_messages[M_Bad_Hand_Off]);
    case updater::Exit_Not_Answering: return qs(m_messages[M_Not_Answering]);
    case updater::Exit_Refused: return qs(m_messages[M_Refused]);
    case updater::Exit_Verify_Mismatch: return qs(m_messages[M_Mismatch]);
    case updater::Exit_Cancelled: return qs(m_messages[M_Cancelled]);
    // Any exit status not listed gets the generic failure headline.
    default: return qs(m_messages[M_Update_Failed]);
    }
}

void TFEthernet_Update::showProgress(const updater::UpdateProgress& p)
{
    // Bounded by both counts, so a picture with more or fewer operations than rows cannot index
    // past either.
    for (int r = 0; r < int(p.operations.size()) && r < ASG_Operations->rowCount(); ++r) {
        const auto& op = p.operations[size_t(r)];
        if (auto* bar = qobject_cast<QProgressBar*>(ASG_Operations->cellWidget(r, Col_Progress)))
            bar->setValue(permille(op.done, op.total));
        QString state;
        switch (op.state) {
        case updater::OperationState::Waiting: state = qs(m_messages[M_Waiting]); break;
        case updater::OperationState::Running: state = phaseText(op.phase); break;
        case updater::OperationState::Done: state = qs(m_messages[M_Done]); break;
        case updater::OperationState::Failed: state = qs(m_messages[M_Failed]); break;
        }
        if (QTableWidgetItem* item = ASG_Operations->item(r, Col_State))
            item->setText(state);
    }
    PB_Total->setValue(permille(p.done, p.total));
    // The total comes from the hand-off, and is 0 when there is none.
    L_Bytes_Value->setText(QStringLiteral("%1 / %2").arg(p.bytesSent).arg(m_handOff ? m_handOff->Total_Bytes() : 0));
    L_Retries_Value->setText(QString::number(p.retries));
    L_Elapsed_Value->setText(QStringLiteral("%1 s").arg(p.seconds, 0, 'f', 1));
    if (p.finished) {
        QPalette pal = L_Result->palette();
        // Green for success, red for any other end.
        pal.setColor(QPalette::WindowText, p.status == updater::Exit_Success ? QColor(0x1b, 0x7a, 0x2b)
                                                                             : QColor(0xb0, 0x1c, 0x1c));
        L_Result->setPalette(pal);
        QString text = resultHeadline(p.status);
        // A stop is the user's own doing: its headline says all, once.
        if (p.status != updater::Exit_Cancelled && !p.message.empty())
            text += "\n" + qs(p.message);
        L_Result->setText(text);
    }
}

void TFEthernet_Update::Start(boot::ClientOptions options)
{
    // No hand-off, a transfer already running, or a worker already started (a joinable thread,
    // even one that has ended) all return at once. One window therefore runs at most one transfer.
    if (!m_handOff || m_running || m_worker.joinable())
        return;
    m_running = true;
    setCloseText();
    // options is copied into the lambda, so the caller's object need not outlive the call.
    m_worker = std::thread([this, options] {
        updater::UpdateCallbacks cb;
        cb.progress = [this](const updater::UpdateProgress& p) {
            // The queued call runs the lambda on this window's thread with its own copy of p.
            // Widgets and the plain flags are therefore touched only there, never on the worker.
            QMetaObject::invokeMethod(this, [this, p] {
                m_last = p;
                showProgress(p);
                if (p.finished) {
                    m_running = false;
                    m_finished = true;
                    m_status = p.status;
                    setCloseText();
                    // This re-enables Close after a stop request disabled it.
                    Btn_Close->setEnabled(true);
                    // Only a success closes the window by itself, after m_closeDelayMs (3000 by
                    // default). Other outcomes stay on screen until the user closes them.
                    if (p.status == updater::Exit_Success)
                        QTimer::singleShot(m_closeDelayMs, this, &QDialog::accept);
                }
                // Share of the whole as done / total, or 1.0 when the total is zero.
                Q_EMIT progressShown(p.total ? double(p.done) / double(p.total) : 1.0, p.finished);
            }, Qt::QueuedConnection);
        };
        // Runs on the worker until the update ends, with m_cancel as its stop flag.
        updater::Run_Update(*m_handOff, cb, &m_cancel, options);
    });
}

void TFEthernet_Update::Btn_CloseClick()
{
    if (m_running) {
        // Stopping leaves the device's previous configuration active: it
        // takes nothing that was not checked at the end of a whole transfer.
        m_cancel = true;
        // Close stays disabled until the finishing picture re-enables it.
        Btn_Close->setEnabled(false);
        return;
    }
    accept();
}

void TFEthernet_Update::reject()
{
    // Escape goes through the same path, so during a transfer it requests a stop instead of
    // closing.
    Btn_CloseClick();
}

void TFEthernet_Update::closeEvent(QCloseEvent* event)
{
    // The close box is refused while running: the stop is requested, and the window stays open
    // until the worker reports the end.
    if (m_running) {
        m_cancel = true;
        Btn_Close->setEnabled(false);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace fabrello::ui
