/*
 * Shows the telegrams the listener delivers in a non-modal window. The listener's rowsArrived
 * signal appends rows to a bounded log and marks it dirty. A timer then rebuilds the table model
 * from that log at most once every Refresh_Ms, and only when something came in. The model turns
 * each kept row into column texts through Monitor_Row_Texts only when the view first asks for
 * them. The window holds the listener from Open until done, and sourceEnded may drop that hold
 * earlier. Set_Lang must run after a language change, because the header texts and column widths
 * come from the message table.
 */
#include "ui/TFTelegram_Monitor.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "enocean/EngineeringValue.h"
#include "listen/Learn.h"
#include "runtime/Annotations.h"
#include "ui/Guarded.h"
#include "ui/ListenTexts.h"
#include "ui/TelegramListener.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace fabrello::ui {

namespace lt = listen_text;

namespace {

// Must match the texts Monitor_Row_Texts returns per row; the header texts are read from
// consecutive message indexes starting at lt::Column_Time.
constexpr int Column_Count = 9;
enum Column { Time, Sender, Device, Dbm, Repeaters, Rorg, Eep, Result, Variables };

// Two uppercase hex digits, zero-padded: 5 gives "05", 0xA5 gives "A5", and wider values give more
// digits.
QString hex2(unsigned v)
{
    return QString::asprintf("%02X", v);
}

// Fills the placeholders %1, %2 and so on of a message with the arguments in order; for example,
// "Case %1" with {"1, 3"} gives "Case 1, 3". A placeholder with no argument stays as it is.
QString fill(const std::string& text, std::initializer_list<QString> args)
{
    QString s = qs(text);
    int n = 1;
    for (const QString& a : args)
        s.replace("%" + QString::number(n++), a);
    return s;
}

// One variable reads as "name = raw", then the engineering value and unit when it has a value,
// then its text in parentheses. In brackets follows where it sits (position, first bit, bit count)
// plus a note for any status other than Written. A variable with no name is shown as "bits".
QString variableText(const shell::MessageTable& m, const listen::RowVariable& v)
{
    QString s = (v.Name.empty() ? QStringLiteral("bits") : qs(v.Name)) + " = " + QString::number(v.Raw);
    if (v.Has_Value) {
        s += QString::fromUtf8(" \xE2\x86\x92 ") + qs(enocean::Format_Engineering(v.Value, v.Decimals));
        if (!v.Unit.empty())
            s += " " + qs(v.Unit);
    }
    if (!v.Text.empty())
        s += " (" + qs(v.Text) + ")";
    s += " [" + fill(m[lt::Var_Place], {QString::number(v.Position), QString::number(v.Bit_Start), QString::number(v.Bits)});
    switch (v.Status) {
    case runtime::VarStatus::Written: break;
    case runtime::VarStatus::Too_Short: s += ", " + qs(m[lt::Var_Too_Short]); break;
    case runtime::VarStatus::Past_End: s += ", " + qs(m[lt::Var_Past_End]); break;
    case runtime::VarStatus::Too_Wide: s += ", " + qs(m[lt::Var_Too_Wide]); break;
    case runtime::VarStatus::No_Bits: s += ", " + qs(m[lt::Var_No_Bits]); break;
    }
    return s + "]";
}

} // namespace

// Builds exactly Column_Count texts in Column order. The time is the listener's start time plus
// the row's millisecond offset, so a row 1500 ms after a start at 10:00:00.000 reads 10:00:01.500.
QStringList Monitor_Row_Texts(const shell::MessageTable& m, const listen::TelegramRow& row, const QDateTime& start)
{
    QStringList out;
    out << start.addMSecs(qint64(row.Time_Ms)).toString("HH:mm:ss.zzz");
    // Packets that are not ERP1 have no sender or decoding: they get six empty cells, the Not_Erp1
    // outcome with the packet type in the result column, and no variables, which is still nine
    // texts.
    if (!row.Erp1) {
        out << QString() << QString() << QString() << QString() << QString() << QString()
            << qs(m[lt::Outcome_First + int(runtime::Outcome::Not_Erp1)]) + " (" + qs(esp3::Packet_Type_Name(row.Packet_Type)) + ")"
            << QString();
        return out;
    }
    out << qs(listen::Id_Text(row.Sender));
    // Known devices show their index one-based, so Device 0 reads "(1)".
    out << qs(m[row.Known ? lt::Known : lt::Unknown]) + (row.Known ? " (" + QString::number(row.Device + 1) + ")" : QString());
    // The dBm cell stays empty when the row carries no signal strength.
    out << (row.Dbm ? QString::number(*row.Dbm) : QString());
    out << QString::number(row.Repeaters);
    out << hex2(row.Rorg);
    QString eep = qs(row.Eep);
    // Case numbers are shown one-based, so cases {0, 2} read "1, 3".
    if (!row.Cases.empty()) {
        QStringList cases;
        for (int32_t c : row.Cases)
            cases << QString::number(c + 1);
        eep += ", " + fill(m[lt::Case], {cases.join(", ")});
    }
    out << eep;
    QString result = qs(m[lt::Outcome_First + int(row.What)]);
    // A teach-in replaces the plain outcome text with its kind and the EEP it announces, or "-"
    // when it announces none.
    if (row.Teach.Kind != runtime::TeachInKind::None)
        result = fill(m[lt::Teach_In], {qs(runtime::Teach_In_Kind_Text(row.Teach.Kind)),
                                        row.Teach.Has_Eep ? qs(runtime::Eep_Text(row.Teach.Rorg, row.Teach.Func, row.Teach.Type))
                                                          : QStringLiteral("-")});
    // At most eight candidate names are listed; with ten candidates, the first eight are shown
    // followed by a marker for the rest.
    if (!row.Candidates.empty()) {
        QStringList fits;
        for (size_t i = 0; i < row.Candidates.size() && i < 8; ++i)
            fits << qs(row.Candidates[i]);
        if (row.Candidates.size() > 8)
            fits << QString::fromUtf8("\xE2\x80\xA6");
        result += "; " + fill(m[lt::Fits], {fits.join(" ")});
    }
    out << result;
    QStringList vars;
    for (const auto& v : row.Variables)
        vars << variableText(m, v);
    out << vars.join("; ");
    return out;
}

// The table over the rows the filter keeps; rebuilt on each refresh.
class TelegramTableModel : public QAbstractTableModel {
public:
    TelegramTableModel(const shell::MessageTable& messages, TelegramListener& listener)
        : m_messages(messages), m_listener(listener)
    {
    }

    // Keeps pointers into the log, so it must run again whenever the log changes; Refresh does
    // this on every redraw. A non-empty trimmed filter keeps only ERP1 rows whose sender text
    // contains it, ignoring case, so "b744" keeps a sender whose text contains "B744". The cached
    // texts are emptied so they are built anew.
    void Rebuild(const listen::TelegramLog& log, const QString& filter)
    {
        beginResetModel();
        m_rows.clear();
        m_texts.clear();
        const QString f = filter.trimmed();
        for (size_t i = 0; i < log.Size(); ++i) {
            const listen::TelegramRow& r = log.At(i);
            if (!f.isEmpty() && (!r.Erp1 || !qs(listen::Id_Text(r.Sender)).contains(f, Qt::CaseInsensitive)))
                continue;
            m_rows.push_back(&r);
        }
        m_texts.resize(m_rows.size());
        endResetModel();
    }
    const std::vector<const listen::TelegramRow*>& Rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Column_Count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Out-of-range indexes get no data.
        if (!index.isValid() || size_t(index.row()) >= m_rows.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            // The texts of a row are made when it is first painted, once.
            QStringList& t = m_texts[size_t(index.row())];
            if (t.isEmpty())
                t = Monitor_Row_Texts(m_messages, *m_rows[size_t(index.row())], m_listener.Start_Time());
            // Display and tool tip return the same text, so a cut-off cell can be read whole in
            // its tip.
            return t.value(index.column());
        }
        // Rows whose Known flag is false are drawn in grey.
        if (role == Qt::ForegroundRole && !m_rows[size_t(index.row())]->Known)
            return QColor(0x60, 0x60, 0x60);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || section < 0 || section >= Column_Count)
            return {};
        // Headers stand over left-aligned texts, and the last one is long:
        // aligned left it is cut at its end, and its tool tip shows it whole.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return qs(m_messages[lt::Column_Time + section]);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return {};
    }

private:
    const shell::MessageTable& m_messages;
    TelegramListener& m_listener;
    std::vector<const listen::TelegramRow*> m_rows;
    // One entry per kept row, filled lazily from the const data(), hence mutable; an empty list
    // marks a row whose texts are not built yet.
    mutable std::vector<QStringList> m_texts;
};

// Builds the widgets, then a fixed tab order from the filter to Close, then the timer and the
// signal links. Set_Lang runs last because it fills the texts and sizes the columns from the
// header texts.
TFTelegram_Monitor::TFTelegram_Monitor(UiContext& ctx, TelegramListener& listener, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_listener(listener)
{
    setObjectName("TFTelegram_Monitor");
    setModal(false);
    auto* code = Make_Code_Label(this);
    L_SW_Desc = Make_Desc_Label(this);
    L_Sender_Filter = Make_Label(this, "L_Sender_Filter");
    E_Sender_Filter = new QLineEdit(this);
    E_Sender_Filter->setObjectName("E_Sender_Filter");
    E_Sender_Filter->setClearButtonEnabled(true);
    L_Sender_Filter->setBuddy(E_Sender_Filter);
    Btn_Pause = Make_Button(this, "Btn_Pause");
    Btn_Pause->setCheckable(true);
    Btn_Clear = Make_Button(this, "Btn_Clear");
    Btn_Save = Make_Button(this, "Btn_Save");
    Btn_Close = Make_Button(this, "Btn_Close");
    Set_Default_Button(Btn_Close);

    // The model reads the message table and the listener's start time each time it builds a row's
    // texts.
    m_model = std::make_unique<TelegramTableModel>(ctx.messages(), listener);
    TV_Telegrams = new QTableView(this);
    TV_Telegrams->setObjectName("TV_Telegrams");
    TV_Telegrams->setModel(m_model.get());
    TV_Telegrams->setSelectionBehavior(QAbstractItemView::SelectRows);
    TV_Telegrams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV_Telegrams->setWordWrap(false);
    TV_Telegrams->verticalHeader()->hide();
    // Fixed row heights: a table of a thousand rows lays out at once.
    TV_Telegrams->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TV_Telegrams->verticalHeader()->setDefaultSectionSize(TV_Telegrams->fontMetrics().height() + 6);
    TV_Telegrams->horizontalHeader()->setStretchLastSection(true);
    L_Status = Make_Label(this, "L_Status");

    auto* tools = new QHBoxLayout;
    tools->addWidget(L_Sender_Filter);
    tools->addWidget(E_Sender_Filter);
    tools->addStretch(1);
    tools->addWidget(Btn_Pause);
    tools->addWidget(Btn_Clear);
    tools->addWidget(Btn_Save);
    auto* foot = new QHBoxLayout;
    foot->addWidget(L_Status, 1);
    foot->addWidget(Btn_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(L_SW_Desc);
    layout->addLayout(tools);
    layout->addWidget(TV_Telegrams, 1);
    layout->addLayout(foot);
    resize(Client_Width, Client_Height);

    QWidget* order[] = {E_Sender_Filter, Btn_Pause, Btn_Clear, Btn_Save, TV_Telegrams, Btn_Close};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    // The timer redraws only when rowsArrived marked the log dirty, so a burst of rows costs at
    // most one rebuild per interval. A change in the filter field redraws at once instead.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(Refresh_Ms);
    connect(m_refresh, &QTimer::timeout, this, [this] {
        if (m_dirty)
            Refresh();
    });
    connect(E_Sender_Filter, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(Btn_Pause, &QPushButton::clicked, this, &TFTelegram_Monitor::Btn_PauseClick);
    connect(Btn_Clear, &QPushButton::clicked, this, &TFTelegram_Monitor::Btn_ClearClick);
    connect(Btn_Save, &QPushButton::clicked, this, &TFTelegram_Monitor::Btn_SaveClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(&listener, &TelegramListener::rowsArrived, this, &TFTelegram_Monitor::rowsArrived);
    connect(&listener, &TelegramListener::sourceEnded, this, &TFTelegram_Monitor::sourceEnded);
    Set_Lang();
}

TFTelegram_Monitor::~TFTelegram_Monitor() = default;

void TFTelegram_Monitor::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[lt::Monitor_Title]));
    L_SW_Desc->setText(qs(m[lt::Monitor_Desc]));
    L_Sender_Filter->setText(qs(m[lt::Filter]));
    E_Sender_Filter->setToolTip(qs(m[lt::Filter_Tip]));
    E_Sender_Filter->setPlaceholderText("0x0181B744");
    Btn_Pause->setText(qs(m[lt::Pause]));
    Btn_Clear->setText(qs(m[lt::Clear]));
    Btn_Save->setText(qs(m[lt::Save]));
    Btn_Close->setText(qs(m[lt::Close]));
    Btn_Pause->setToolTip(qs(m[lt::Pause_Tip]));
    Btn_Clear->setToolTip(qs(m[lt::Clear_Tip]));
    Btn_Save->setToolTip(qs(m[lt::Save_Tip]));
    // Mnemonics are given to the buttons first; the label's leading ampersand is then set on its
    // plain text.
    Assign_Mnemonics({Btn_Pause, Btn_Clear, Btn_Save, Btn_Close});
    // The label's mnemonic leads to the filter.
    L_Sender_Filter->setText("&" + Plain_Text(L_Sender_Filter->text()));
    // Tells the view that the header texts changed, then refits the widths, since they depend on
    // those texts.
    m_model->headerDataChanged(Qt::Horizontal, 0, Column_Count - 1);
    fitColumns();
    showStatus();
}

// Sets each of the first eight columns to the larger of its fixed content width and its header
// width; if column 0's header measures 120, it gets 120 instead of 95.
void TFTelegram_Monitor::fitColumns()
{
    // Wide enough for the usual contents and for the header in the user's
    // language, whichever is wider; the last column takes the rest.
    static constexpr int kContentWidths[Column_Count - 1] = {95, 95, 80, 45, 45, 50, 130, 230};
    auto headerWidth = [&](int c) {
        return Header_Text_Width(TV_Telegrams->horizontalHeader(),
                                 m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    };
    int total = 0;
    for (int c = 0; c < Column_Count - 1; ++c) {
        TV_Telegrams->setColumnWidth(c, std::max(kContentWidths[c], headerWidth(c)));
        total += TV_Telegrams->columnWidth(c);
    }
    // The window grows (never shrinks) until the last header shows whole too.
    const int table = total + headerWidth(Column_Count - 1) + 2 * TV_Telegrams->frameWidth()
                      + TV_Telegrams->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TV_Telegrams);
    // The layout margins add to the width needed; with no layout, none are counted.
    const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
    const int need = table + m.left() + m.right();
    if (width() < need)
        resize(need, height());
}

// Acquires the listener only when no hold is taken yet, so opening an open window again takes no
// second hold. If Acquire throws, m_holding stays false and the window is not shown. A new hold
// also clears the last end message.
void TFTelegram_Monitor::Open()
{
    if (!m_holding) {
        m_listener.Acquire();
        m_holding = true;
        m_ended.clear();
    }
    m_refresh->start();
    showStatus();
    show();
    raise();
    activateWindow();
    E_Sender_Filter->setFocus();
}

// Close calls reject, which ends here through done. The timer stops and the hold is released once;
// after sourceEnded dropped the hold, nothing is released.
void TFTelegram_Monitor::done(int result)
{
    m_refresh->stop();
    if (m_holding) {
        m_holding = false;
        m_listener.Release();
    }
    QDialog::done(result);
}

// While paused or without a hold, rows are dropped rather than queued, and they do not count as
// heard. m_log was built with Rows_Kept; m_heard counts every row taken.
void TFTelegram_Monitor::rowsArrived(const std::vector<listen::TelegramRow>& rows)
{
    if (!m_holding || m_paused)
        return;
    for (const auto& r : rows)
        m_log.Add(r);
    m_heard += rows.size();
    m_dirty = true;
}

void TFTelegram_Monitor::sourceEnded(const QString& why)
{
    if (!m_holding)
        return;
    m_ended = why;
    // A replay file that ended keeps its hold until the window closes; a lost
    // connection has already let go of the source.
    if (!m_listener.Listening())
        m_holding = false;
    // Redraws at once, so the end reason shows without waiting for the timer.
    Refresh();
}

// The bottom is checked before the rebuild, so a user reading older rows is not moved to the end.
void TFTelegram_Monitor::Refresh()
{
    m_dirty = false;
    QScrollBar* bar = TV_Telegrams->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    m_model->Rebuild(m_log, E_Sender_Filter->text());
    if (atEnd)
        TV_Telegrams->scrollToBottom();
    showStatus();
}

// Shows the rows shown, the rows heard and the listener's CRC error count, then one state. An end
// message wins over paused, paused wins over the source being listened to, and nothing is added
// when no hold remains.
void TFTelegram_Monitor::showStatus()
{
    const auto& m = m_ctx.messages();
    QString s = fill(m[lt::Status], {QString::number(m_model->Rows().size()), QString::number(m_heard),
                                     QString::number(m_listener.Counters().Crc_Errors)});
    if (!m_ended.isEmpty())
        s += "  " + m_ended;
    else if (m_paused)
        s += "  " + qs(m[lt::Paused]);
    else if (m_holding)
        s += "  " + fill(m[lt::Listening_To], {m_listener.Source_Text()});
    L_Status->setText(s);
    L_Status->setToolTip(s);
}

// Returns a copy of the model's row pointers as of the last rebuild, without rows that arrived
// since.
std::vector<const listen::TelegramRow*> TFTelegram_Monitor::Shown_Rows() const
{
    return m_model->Rows();
}

void TFTelegram_Monitor::Btn_PauseClick()
{
    // Pausing only stops taking rows; the table keeps what it shows.
    m_paused = Btn_Pause->isChecked();
    showStatus();
}

void TFTelegram_Monitor::Btn_ClearClick()
{
    // Clears the log and the heard count, but not the listener's CRC count or an end message.
    m_log.Clear();
    m_heard = 0;
    Refresh();
}

void TFTelegram_Monitor::Btn_SaveClick()
{
    guarded(m_ctx.prompter, [&] {
        const auto& m = m_ctx.messages();
        // Starts in the folder of the configured replay file, or in the project folder when none
        // is set.
        const std::string folder = m_ctx.settings().replay_file.empty()
                                       ? m_ctx.workspace().Project_Dir.string()
                                       : std::filesystem::path(m_ctx.settings().replay_file).parent_path().string();
        const auto name = m_ctx.fileDialogs.Save_File_Name(this, m[lt::Save_Caption], folder,
                                                           m[lt::Replay_Filter] + " (*.txt *.replay)");
        if (!name)
            return;
        std::error_code ec;
        // If the existence check itself fails, ec is set and exists returns false, so no overwrite
        // question is asked.
        if (std::filesystem::exists(*name, ec)
            && !m_ctx.prompter.Ask_Discard(fill(m[lt::Overwrite], {qs(*name)}).toStdString()))
            return;
        // Refreshes before writing, so the file holds every row taken so far under the current
        // filter, matching Shown_Rows.
        Refresh();
        const std::string comment = fill(m[lt::Saved_Comment], {m_listener.Source_Text()}).toStdString();
        Write_File_Atomic(*name, listen::Replay_Text(m_model->Rows(), comment));
    });
}

} // namespace fabrello::ui
