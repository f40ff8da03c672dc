/*
 * Runs a device update in one of two forms, Ethernet or Serial, chosen by Form_Type before
 * FormShow. FormShow hides the optional panels, shows those of the form, restores the last choice
 * from the settings and fits the fixed-width window to its content. On Ethernet, Btn_UpdateClick
 * runs the update with hooks that move the dialog through its phases; setPhase disables the
 * controls, sets the wait cursor and, while the updater runs, installs an application-wide input
 * blocker. On Serial it only remembers the options. Set_Findings supplies the check's findings;
 * choosing one from their list closes the dialog with Chosen_Finding set. The four address fields
 * get their keys through eventFilter.
 */
#include "ui/TFBoot.h"

#include "ui/TFBootMessages.h"
#include "ui/TFLint_Findings.h"

#include "shell/ProductIdentity.h"
#include "ui/Guarded.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"
#include "update/Echo.h"
#include "update/Reachability.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace fabrello::ui {

namespace msg = boot_msg;

// While the updater is waited for, the window repaints but takes no input:
// keys, mouse buttons, the wheel and close requests of every window are
// dropped (not queued: a click made during the wait must not start another
// update once the wait is over).
class TFBoot::InputBlocker : public QObject {
public:
    // The filter covers every object of the application for as long as this object lives; setPhase
    // creates and destroys it, so blocking lasts exactly as long as the Updater_Running phase.
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Close:
            // Returning true drops the event; ignoring a Close as well keeps any window from
            // closing during the wait.
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

namespace {

QWidget* panel(QWidget* parent, const char* name)
{
    auto* p = new QWidget(parent);
    p->setObjectName(name);
    return p;
}

// Two arrows chasing each other, drawn rather than looked up in an icon theme
// (a theme lookup searches the icon folders at start-up).
QIcon refreshIcon()
{
    // Drawn at 32 by 32 and shown at 16 by 16 (see setIconSize below), so the scaled image stays
    // smooth.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x1f, 0x4e, 0x8c);
    p.setPen(QPen(blue, 3.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF circle(6, 6, 20, 20);
    // Qt counts angles in sixteenths of a degree: 30 * 16 = 480 starts the first arc at 30 degrees
    // and 130 * 16 spans 130 degrees; the second arc runs from 210 degrees over the same span.
    p.drawArc(circle, 30 * 16, 130 * 16);
    p.drawArc(circle, 210 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    // Arrow heads at the ends of the two arcs (at 160 and 340 degrees).
    p.drawPolygon(QPolygonF({QPointF(2, 11), QPointF(12, 11), QPointF(6, 19)}));
    p.drawPolygon(QPolygonF({QPointF(30, 21), QPointF(20, 21), QPointF(26, 13)}));
    return QIcon(pm);
}

} // namespace

TFBoot::TFBoot(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFBoot");
    // Only the width is fixed here; fitHeight fixes the height each time the shown panels or the
    // texts change.
    setFixedWidth(Client_Width);

    // Title.
    P_Title = panel(this, "P_Title");
    auto* code = Make_Code_Label(P_Title);
    L_SW_Desc = Make_Desc_Label(P_Title);
    L_SW_Desc->setWordWrap(true);
    auto* title = new QVBoxLayout(P_Title);
    title->setContentsMargins(0, 0, 0, 0);
    title->addWidget(code);
    title->addWidget(L_SW_Desc);

    // Device address: four fields separated by points.
    P_IP_Address = panel(this, "P_IP_Address");
    L_IP_Address = Make_Label(P_IP_Address, "L_IP_Address");
    L_IP_Address->setWordWrap(true);
    auto* fields = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            fields->addWidget(Make_Label(P_IP_Address, ("L_Point" + std::to_string(i)).c_str(), "."));
        E_IP[size_t(i)] = new QLineEdit("0", P_IP_Address);
        E_IP[size_t(i)]->setObjectName(QString("E_IP%1").arg(i + 1));
        E_IP[size_t(i)]->setAlignment(Qt::AlignCenter);
        // Wide enough for four digits plus 24 pixels of frame and padding.
        E_IP[size_t(i)]->setFixedWidth(E_IP[size_t(i)]->fontMetrics().horizontalAdvance("0000") + 24);
        // Each field's key presses go to this dialog's eventFilter first.
        E_IP[size_t(i)]->installEventFilter(this);
        fields->addWidget(E_IP[size_t(i)]);
    }
    L_IP_Address->setBuddy(E_IP[0]);
    fields->addStretch();
    auto* address = new QVBoxLayout(P_IP_Address);
    address->setContentsMargins(0, 0, 0, 0);
    address->addWidget(L_IP_Address);
    address->addLayout(fields);

    // Serial port.
    P_Serial = panel(this, "P_Serial");
    L_COM_Port = Make_Label(P_Serial, "L_COM_Port", "Select the COM port for the Update");
    L_COM_Port->setWordWrap(true);
    CB_COM_Port = new QComboBox(P_Serial);
    CB_COM_Port->setObjectName("CB_COM_Port");
    L_COM_Port->setBuddy(CB_COM_Port);
    Btn_COM_List = Make_Button(P_Serial, "Btn_COM_List");
    Btn_COM_List->setIcon(refreshIcon());
    Btn_COM_List->setIconSize(QSize(16, 16));
    Btn_COM_List->setToolTip("Update COM Ports List");
    Btn_COM_List->setAccessibleName("Update COM Ports List");
    auto* ports = new QHBoxLayout;
    ports->addWidget(CB_COM_Port, 1);
    ports->addWidget(Btn_COM_List);
    auto* serial = new QVBoxLayout(P_Serial);
    serial->setContentsMargins(0, 0, 0, 0);
    serial->addWidget(L_COM_Port);
    serial->addLayout(ports);

    // Device search: built, never shown, no behaviour.
    P_Eth_Search = panel(this, "P_Eth_Search");
    L_List_Device = Make_Label(P_Eth_Search, "L_List_Device");
    Btn_Search = Make_Button(P_Eth_Search, "Btn_Search");
    // No rows and two columns; Set_Lang sets the two headings.
    ACG_List_Devices = new QTableWidget(0, 2, P_Eth_Search);
    ACG_List_Devices->setObjectName("ACG_List_Devices");
    ACG_List_Devices->verticalHeader()->hide();
    CB_Find_All_Corvane = new QCheckBox(P_Eth_Search);
    CB_Find_All_Corvane->setObjectName("CB_Find_All_Corvane");
    auto* search = new QVBoxLayout(P_Eth_Search);
    search->setContentsMargins(0, 0, 0, 0);
    search->addWidget(L_List_Device);
    search->addWidget(Btn_Search);
    search->addWidget(ACG_List_Devices);
    search->addWidget(CB_Find_All_Corvane);

    // Options.
    P_Options = panel(this, "P_Options");
    L_Update_Option = Make_Label(P_Options, "L_Update_Option");
    L_Update_Option->setWordWrap(true);
    CB_Update_Options = new QComboBox(P_Options);
    CB_Update_Options->setObjectName("CB_Update_Options");
    L_Update_Option->setBuddy(CB_Update_Options);
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setObjectName("CB_Update_Option_Read_Back");
    auto* choice = new QHBoxLayout;
    choice->addWidget(CB_Update_Options, 1);
    choice->addWidget(CB_Update_Option_Read_Back);
    auto* options = new QVBoxLayout(P_Options);
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(L_Update_Option);
    options->addLayout(choice);

    // Buttons, with the status line of a running update above them.
    P_Button = panel(this, "P_Button");
    L_Status = Make_Label(P_Button, "L_Status");
    L_Status->setWordWrap(true);
    // Two lines are reserved so a status of up to two lines fits; setPhase changes the text
    // without refitting the height.
    L_Status->setMinimumHeight(2 * L_Status->fontMetrics().lineSpacing());
    L_Status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The count of the check's findings, which opens their list.
    Btn_Lint_Findings = Make_Button(P_Button, "Btn_Lint_Findings");
    // Stays hidden until Set_Findings brings findings and a list to show them in.
    Btn_Lint_Findings->hide();
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(Btn_Lint_Findings);
    checkRow->addStretch();
    Btn_Update = Make_Button(P_Button, "Btn_Update");
    // Enter in an address field (or anywhere but on another button) starts the update.
    Set_Default_Button(Btn_Update);
    Btn_Cancel = Make_Button(P_Button, "Btn_Cancel");
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(Btn_Update);
    buttonRow->addWidget(Btn_Cancel);
    auto* buttons = new QVBoxLayout(P_Button);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(L_Status);
    buttons->addLayout(checkRow);
    buttons->addLayout(buttonRow);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* p : {P_Title, P_IP_Address, P_Serial, P_Eth_Search, P_Options, P_Button})
        layout->addWidget(p);
    layout->addStretch();
    // The search panel is laid out but hidden; FormShow never shows it again.
    P_Eth_Search->hide();

    setTabOrder(E_IP[0], E_IP[1]);
    setTabOrder(E_IP[1], E_IP[2]);
    setTabOrder(E_IP[2], E_IP[3]);
    setTabOrder(E_IP[3], CB_COM_Port);
    setTabOrder(CB_COM_Port, Btn_COM_List);
    setTabOrder(Btn_COM_List, CB_Update_Options);
    setTabOrder(CB_Update_Options, CB_Update_Option_Read_Back);
    setTabOrder(CB_Update_Option_Read_Back, Btn_Lint_Findings);
    setTabOrder(Btn_Lint_Findings, Btn_Update);
    setTabOrder(Btn_Update, Btn_Cancel);

    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
    // Cancel goes through the reject override, so it does nothing while an update is busy.
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFBoot::reject);
    connect(Btn_COM_List, &QPushButton::clicked, this, &TFBoot::Btn_COM_ListClick);
    connect(Btn_Lint_Findings, &QPushButton::clicked, this, &TFBoot::Btn_Lint_FindingsClick);
    Set_Lang();
}

void TFBoot::Set_Findings(std::vector<commission::Finding> findings, TFLint_Findings* list)
{
    m_findings = std::move(findings);
    m_findingsList = list;
    // The button shows only when there is at least one finding and a list to open; Set_Lang then
    // recaptions it with the new counts.
    Btn_Lint_Findings->setVisible(!m_findings.empty() && list);
    Set_Lang();
}

void TFBoot::Btn_Lint_FindingsClick()
{
    // No list while an update is busy; the button is also disabled then.
    if (!m_findingsList || Busy())
        return;
    m_findingsList->Execute_List(m_findings);
    // When a finding was chosen the dialog closes as rejected, and the caller reads
    // Chosen_Finding, which FormShow clears at each showing.
    if (m_findingsList->Chosen) {
        Chosen_Finding = m_findingsList->Chosen;
        reject();
    }
}

TFBoot::~TFBoot() = default;

void TFBoot::Set_Lang()
{
    const auto& m = m_ctx.messages();
    // Only the title and description differ between the two forms.
    const bool serial = Form_Type == FormType::Serial;
    setWindowTitle(qs(m[serial ? msg::kSerialTitle : msg::kEthernetTitle]));
    L_SW_Desc->setText(qs(m[serial ? msg::kSerialDescription : msg::kEthernetDescription]));
    L_IP_Address->setText(qs(m[msg::kIpAddress]));
    L_List_Device->setText(qs(m[msg::kDeviceList]));
    Btn_Search->setText(qs(m[msg::kSearch]));
    ACG_List_Devices->setHorizontalHeaderLabels({qs(m[msg::kIpColumn]), qs(m[msg::kMacColumn])});
    CB_Find_All_Corvane->setText(qs(m[msg::kFindAll]));
    L_Update_Option->setText(qs(m[msg::kUpdateOption]));
    // The option list is rebuilt in the current language and reset to the first entry; FormShow
    // calls Apply after this to restore the saved option.
    CB_Update_Options->clear();
    for (const std::string& t : update::Update_Option_Texts(m))
        CB_Update_Options->addItem(qs(t));
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Option_Read_Back->setText(qs(m[msg::kReadBack]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    Btn_Update->setText(qs(m[msg::kUpdate]));
    for (int i = 0; i < 4; ++i)
        E_IP[size_t(i)]->setToolTip(qs(m[msg::kIpByteHint + i]));
    Btn_Search->setToolTip(qs(m[msg::kSearchHint]));
    ACG_List_Devices->setToolTip(qs(m[msg::kDeviceListHint]));
    CB_Find_All_Corvane->setToolTip(qs(m[msg::kFindAllHint]));
    CB_Update_Options->setToolTip(qs(m[msg::kUpdateOptionHint]));
    CB_Update_Option_Read_Back->setToolTip(qs(m[msg::kReadBackHint]));
    Btn_Cancel->setToolTip(qs(m[msg::kCancelHint]));
    Btn_Update->setToolTip(qs(m[msg::kUpdateHint]));
    const commission::FindingCounts n = commission::Count_Findings(m_findings);
    // The three counts fill %1, %2 and %3 in the order errors, warnings, notes; with 2 errors, 1
    // warning and 0 notes they become 2, 1 and 0.
    Btn_Lint_Findings->setText(qs(m[msg::kFindingsButton]).arg(n.Errors).arg(n.Warnings).arg(n.Notes));
    Btn_Lint_Findings->setToolTip(qs(m[msg::kFindingsHint]));
    Assign_Mnemonics({Btn_Update, Btn_Cancel, CB_Update_Option_Read_Back, Btn_Lint_Findings});
    // New texts can wrap to a different number of lines, so the height is refitted.
    fitHeight();
}

void TFBoot::fitHeight()
{
    // As high as the panels shown, at the fixed width (wrapped texts included).
    QLayout* l = layout();
    // The layout is recomputed first so panels just shown or hidden and new texts count.
    l->invalidate();
    l->activate();
    // With wrapping labels the height depends on the width, so it is asked for at Client_Width;
    // otherwise the plain size hint serves.
    const int height = l->hasHeightForWidth() ? l->totalHeightForWidth(Client_Width)
                                              : l->totalSizeHint().height();
    // Never lower than the layout's minimum height.
    setFixedHeight(std::max(height, l->totalMinimumSize().height()));
}

void TFBoot::FormShow()
{
    Chosen_Finding.reset();
    auto& settings = m_ctx.settings();
    Set_Lang();
    // All optional panels start hidden and only the form's own ones are shown again; the search
    // panel stays hidden.
    for (QWidget* p : {P_IP_Address, P_Eth_Search, P_Options, P_Serial})
        p->hide();
    // The current widget state is the base that Restore_Update_Choice fills from the settings.
    update::UpdateChoice choice = Gather();
    if (Form_Type == FormType::Ethernet) {
        P_IP_Address->show();
        P_Options->show();
        std::array<std::string, 4> parts;
        std::optional<std::array<std::string, 4>> ipParts;
        // If the saved address does not split into four parts, ipParts stays empty and nullopt is
        // passed on.
        if (shell::Split_IP_Address(settings.ipaddress, parts))
            ipParts = parts;
        update::Restore_Update_Choice(choice, settings, ipParts);
        Apply(choice);
        fitHeight();
        E_IP[0]->setFocus();
        E_IP[0]->selectAll();
    } else {
        P_Serial->show();
        P_Options->show();
        update::Restore_Update_Choice(choice, settings, std::nullopt);
        Apply(choice);
        update_ComPort();
        fitHeight();
        CB_COM_Port->setFocus();
    }
}

int TFBoot::Execute()
{
    FormShow();
    return exec();
}

update::UpdateChoice TFBoot::Gather() const
{
    update::UpdateChoice c;
    for (size_t i = 0; i < 4; ++i)
        c.ipFields[i] = ss(E_IP[i]->text());
    // An empty combo gives -1, which is stored as option 0.
    c.option = std::max(0, CB_Update_Options->currentIndex());
    c.readBack = CB_Update_Option_Read_Back->isChecked();
    return c;
}

void TFBoot::Apply(const update::UpdateChoice& choice)
{
    for (size_t i = 0; i < 4; ++i)
        E_IP[i]->setText(qs(choice.ipFields[i]));
    // A choice that is not a known option falls back to the first entry.
    CB_Update_Options->setCurrentIndex(update::Is_Update_Option(choice.option) ? choice.option : 0);
    CB_Update_Option_Read_Back->setChecked(choice.readBack);
}

void TFBoot::update_ComPort()
{
    CB_COM_Port->clear();
    // Each port name gets a "COM" prefix, so "3" is shown as "COM3".
    for (const std::string& n : shell::List_COM_Ports(comProbe))
        CB_COM_Port->addItem("COM" + qs(n));
    // With no ports the combo stays empty with index -1.
    if (CB_COM_Port->count() > 0)
        CB_COM_Port->setCurrentIndex(0);
}

QString TFBoot::Status_Text() const
{
    return L_Status->text();
}

void TFBoot::setPhase(update::UpdatePhase phase, const QString& status)
{
    using update::UpdatePhase;
    // Busy is compared before and after the change so the wait cursor is pushed once on entering a
    // busy phase and popped once on leaving it, keeping Qt's override cursor stack balanced.
    const bool wasBusy = Busy();
    m_phase = phase;
    const bool busy = Busy();
    if (busy && !wasBusy) {
        // Disabling the panels below takes focus away, so the focused widget is kept to give it
        // back afterwards.
        m_focusBeforeBusy = QApplication::focusWidget();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    for (QWidget* w : {P_IP_Address, P_Serial, P_Options})
        w->setEnabled(!busy);
    Btn_Update->setEnabled(!busy);
    Btn_Cancel->setEnabled(!busy);
    Btn_Lint_Findings->setEnabled(!busy);
    L_Status->setText(status);
    // Any phase other than Updater_Running destroys the blocker, which removes the filter.
    if (phase == UpdatePhase::Updater_Running)
        m_blocker = std::make_unique<InputBlocker>();
    else
        m_blocker.reset();
    if (!busy && wasBusy) {
        QApplication::restoreOverrideCursor();
        // Focus is given back only if the widget is still inside this dialog.
        if (m_focusBeforeBusy && isAncestorOf(m_focusBeforeBusy))
            m_focusBeforeBusy->setFocus();
        m_focusBeforeBusy = nullptr;
    }
    // Show the new state at once: the work that follows holds the event loop.
    repaint();
}

void TFBoot::Btn_UpdateClick()
{
    if (Busy())
        return;
    const update::UpdateChoice choice = Gather();
    // The serial form runs no update here; it only stores the chosen options in the settings.
    if (Form_Type != FormType::Ethernet) {
        update::Remember_Update_Options(m_ctx.settings(), choice);
        return;
    }
    std::unique_ptr<update::SystemEchoBackend> systemEcho;
    update::EchoBackend* echo = m_ctx.echoBackend;
    // Without an echo backend in the context, a system backend is made for this call; systemEcho
    // is declared before check, so it is destroyed after check.
    if (!echo) {
        systemEcho = std::make_unique<update::SystemEchoBackend>();
        echo = systemEcho.get();
    }
    update::ReachabilityCheck check(*echo, m_ctx.checkClock);
    const auto& m = m_ctx.messages();
    const std::string address = choice.Address();

    bool updaterRan = false;
    update::EthernetUpdateHooks hooks;
    hooks.processEvents = [] { QApplication::processEvents(QEventLoop::AllEvents); };
    // Each phase change copies the check's ping result, so ping_res follows the check while the
    // update runs.
    hooks.phaseChanged = [&](update::UpdatePhase p) {
        ping_res = check.ping_res;
        switch (p) {
        case update::UpdatePhase::Checking:
            setPhase(p, qs(update::Checking_Text(m, address)));
            break;
        case update::UpdatePhase::Updater_Running:
            // Marks that the updater started, which decides whether updaterEnded is emitted after
            // the run.
            updaterRan = true;
            setPhase(p, qs(m[msg::kUpdaterRunning]));
            break;
        case update::UpdatePhase::Idle:
            setPhase(p);
            break;
        }
    };
    // Only repaints and timers get through: the blocker drops the user's input.
    hooks.whileUpdaterRuns = [] { QApplication::processEvents(QEventLoop::AllEvents); };

    guarded(m_ctx.prompter, [&] {
        // Whatever ends the update (an error included), the dialog is idle
        // again before any box shows it.
        struct BackToIdle {
            TFBoot* d;
            ~BackToIdle() { d->setPhase(update::UpdatePhase::Idle); }
        } idle{this};
        update::Run_Ethernet_Update(choice, m_ctx.settings(), m_ctx.workspace(), check, m_ctx.prompter,
                                    m, hooks, Updater_Wait_Limit);
    });
    // Copied again after the run, since the last result may come after the last phase change.
    ping_res = check.ping_res;
    // Emitted only when the Updater_Running phase was reached, not after a failed reachability
    // check.
    if (updaterRan)
        Q_EMIT updaterEnded();
}

void TFBoot::reject()
{
    // Escape, Cancel and the close box do nothing while an update is busy.
    if (Busy())
        return;
    QDialog::reject();
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the four address fields are handled here; every other event goes to
    // QDialog.
    if (event->type() == QEvent::KeyPress) {
        for (int i = 0; i < 4; ++i) {
            if (watched != E_IP[size_t(i)])
                continue;
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Keys with no text, such as arrows, Tab or modifiers, reach the field unchanged.
            if (text.isEmpty())
                return false;
            // Address_Field_Key decides, from the field's position and the first typed character,
            // whether focus moves on and whether the field sees the key.
            const auto key = update::Address_Field_Key(i, char32_t(text.toUcs4().value(0)));
            if (key.nextField >= 0)
                E_IP[size_t(key.nextField)]->setFocus(Qt::TabFocusReason);
            return key.swallow;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace fabrello::ui
