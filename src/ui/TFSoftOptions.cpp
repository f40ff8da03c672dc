/*
 * Builds the four-page options dialog (language, connection, software settings, telegram source)
 * and copies values between its controls and the shared settings from m_ctx. FormShow loads every
 * control from the settings and must run before exec, which Execute does. Btn_OKClick writes them
 * all back, while Cancel writes nothing. Paging through languages and choosing one are handed to
 * m_page, which keeps the language in use and the shown page; this class mirrors m_page's page
 * view into six flag-and-name slots. Choosing a language re-translates the texts at once instead
 * of waiting for OK, with optional callbacks run before and instead of the dialog's own Set_Lang.
 */
#include "ui/TFSoftOptions.h"

#include "shell/ProductIdentity.h"
#include "ui/FileDialogs.h"
#include "ui/Guarded.h"
#include "ui/ListenTexts.h"
#include "ui/TFSoftOptionsMessages.h"
#include "ui/TelegramListener.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace fabrello::ui {

namespace msg = options_msg;

// The size is fixed from Client_Width and Client_Height; Set_Lang may later widen it for long tab
// captions.
TFSoftOptions::TFSoftOptions(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFSoftOptions");
    setFixedSize(Client_Width, Client_Height);

    auto* code = Make_Code_Label(this);
    L_SW_Desc = Make_Desc_Label(this);
    PC_Options = new QTabWidget(this);
    PC_Options->setObjectName("PC_Options");

    // Language page: six slots, three per column, each a flag and a name.
    TS_Language = new QWidget;
    TS_Language->setObjectName("TS_Language");
    L_Sel_Lang = Make_Label(TS_Language, "L_Sel_Lang");
    L_Page_Lang = Make_Label(TS_Language, "L_Page_Lang");
    Btn_Prev = Make_Button(TS_Language, "Btn_Prev");
    Btn_Next = Make_Button(TS_Language, "Btn_Next");
    auto* slotGrid = new QGridLayout;
    // Slot k goes to grid row k%3, with slots 0-2 in columns 0-1 and slots 3-5 in columns 2-3. For
    // example k=4 gives row 1, flag in column 2, name in column 3. Both the flag and the name call
    // LangClick(k+1), so m_page sees slots numbered 1 to 6.
    for (int k = 0; k < 6; ++k) {
        const QByteArray image = "I_L" + QByteArray::number(k + 1);
        const QByteArray label = "L_L" + QByteArray::number(k + 1);
        I_L[size_t(k)] = new ClickLabel(TS_Language, image.constData());
        I_L[size_t(k)]->setFixedSize(48, 48);
        I_L[size_t(k)]->setScaledContents(true);
        I_L[size_t(k)]->setFocusPolicy(Qt::NoFocus); // the name beside it takes the focus
        L_L[size_t(k)] = new ClickLabel(TS_Language, label.constData());
        const int column = k < 3 ? 0 : 2;
        slotGrid->addWidget(I_L[size_t(k)], k % 3, column);
        slotGrid->addWidget(L_L[size_t(k)], k % 3, column + 1);
        connect(I_L[size_t(k)], &ClickLabel::clicked, this, [this, k] { LangClick(k + 1); });
        connect(L_L[size_t(k)], &ClickLabel::clicked, this, [this, k] { LangClick(k + 1); });
    }
    // Only the name columns stretch, so the flag columns stay at the 48-pixel flag width.
    slotGrid->setColumnStretch(1, 1);
    slotGrid->setColumnStretch(3, 1);
    auto* paging = new QHBoxLayout;
    paging->addWidget(Btn_Prev);
    paging->addStretch();
    paging->addWidget(L_Page_Lang);
    paging->addStretch();
    paging->addWidget(Btn_Next);
    auto* langLayout = new QVBoxLayout(TS_Language);
    langLayout->addWidget(L_Sel_Lang);
    langLayout->addLayout(slotGrid);
    langLayout->addStretch();
    langLayout->addLayout(paging);

    TS_Con_Options = new QWidget;
    TS_Con_Options->setObjectName("TS_Con_Options");
    CB_En_Con = new QCheckBox(TS_Con_Options);
    CB_En_Con->setObjectName("CB_En_Con");
    CB_Update = new QCheckBox(TS_Con_Options);
    CB_Update->setObjectName("CB_Update");
    Btn_Check_Update = Make_Button(TS_Con_Options, "Btn_Check_Update");
    LL_Check_Update = Make_Label(TS_Con_Options, "LL_Check_Update");
    // Rich text lets this label carry the download link. It stays hidden until
    // Btn_Check_UpdateClick fills it.
    LL_Check_Update->setTextFormat(Qt::RichText);
    LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LL_Check_Update->hide();
    Mark_Focus(LL_Check_Update);
    auto* conLayout = new QVBoxLayout(TS_Con_Options);
    conLayout->addWidget(CB_En_Con);
    conLayout->addWidget(CB_Update);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(Btn_Check_Update);
    checkRow->addWidget(LL_Check_Update);
    checkRow->addStretch(1);
    conLayout->addLayout(checkRow);
    conLayout->addStretch();

    TS_Soft_Settings = new QWidget;
    TS_Soft_Settings->setObjectName("TS_Soft_Settings");
    CB_Soft_Set_Jump_Table = new QCheckBox(TS_Soft_Settings);
    CB_Soft_Set_Jump_Table->setObjectName("CB_Soft_Set_Jump_Table");
    CB_DoubleClick_Auto_Size = new QCheckBox(TS_Soft_Settings);
    CB_DoubleClick_Auto_Size->setObjectName("CB_DoubleClick_Auto_Size");
    auto* softLayout = new QVBoxLayout(TS_Soft_Settings);
    softLayout->addWidget(CB_Soft_Set_Jump_Table);
    softLayout->addWidget(CB_DoubleClick_Auto_Size);
    softLayout->addStretch();

    // Telegram source page: where Step 3 listens.
    TS_Telegram_Source = new QWidget;
    TS_Telegram_Source->setObjectName("TS_Telegram_Source");
    L_Source = Make_Label(TS_Telegram_Source, "L_Source");
    L_Source->setWordWrap(true);
    RB_Source_Serial = new QRadioButton(TS_Telegram_Source);
    RB_Source_Serial->setObjectName("RB_Source_Serial");
    L_Serial_Port = Make_Label(TS_Telegram_Source, "L_Serial_Port");
    CB_Serial_Port = new QComboBox(TS_Telegram_Source);
    CB_Serial_Port->setObjectName("CB_Serial_Port");
    // A port the system does not list (a pseudo-terminal, a udev link) can be typed.
    CB_Serial_Port->setEditable(true);
    // With NoInsert, typed text is never added to the list. Btn_Refresh_PortsClick restores it
    // after each refill, and OK reads it from the edit text.
    CB_Serial_Port->setInsertPolicy(QComboBox::NoInsert);
    L_Serial_Port->setBuddy(CB_Serial_Port);
    Btn_Refresh_Ports = Make_Button(TS_Telegram_Source, "Btn_Refresh_Ports");
    RB_Source_Network = new QRadioButton(TS_Telegram_Source);
    RB_Source_Network->setObjectName("RB_Source_Network");
    L_Source_Host = Make_Label(TS_Telegram_Source, "L_Source_Host");
    E_Source_Host = new QLineEdit(TS_Telegram_Source);
    E_Source_Host->setObjectName("E_Source_Host");
    L_Source_Host->setBuddy(E_Source_Host);
    L_Source_Port = Make_Label(TS_Telegram_Source, "L_Source_Port");
    E_Source_Port = new QLineEdit(TS_Telegram_Source);
    E_Source_Port->setObjectName("E_Source_Port");
    E_Source_Port->setMaxLength(5);
    // Six digits' width plus 16 pixels of padding gives room for the at most five digits that
    // setMaxLength allows.
    E_Source_Port->setFixedWidth(E_Source_Port->fontMetrics().horizontalAdvance("655350") + 16);
    L_Source_Port->setBuddy(E_Source_Port);
    RB_Source_Replay = new QRadioButton(TS_Telegram_Source);
    RB_Source_Replay->setObjectName("RB_Source_Replay");
    L_Replay_File = Make_Label(TS_Telegram_Source, "L_Replay_File");
    E_Replay_File = new QLineEdit(TS_Telegram_Source);
    E_Replay_File->setObjectName("E_Replay_File");
    L_Replay_File->setBuddy(E_Replay_File);
    Btn_Replay_Browse = Make_Button(TS_Telegram_Source, "Btn_Replay_Browse");
    auto* sourceGrid = new QGridLayout;
    // The 16-pixel column 0 indents each option's fields under its radio button, which spans all
    // four columns.
    sourceGrid->setColumnMinimumWidth(0, 16);
    sourceGrid->addWidget(RB_Source_Serial, 0, 0, 1, 4);
    sourceGrid->addWidget(L_Serial_Port, 1, 1);
    sourceGrid->addWidget(CB_Serial_Port, 1, 2);
    sourceGrid->addWidget(Btn_Refresh_Ports, 1, 3);
    sourceGrid->addWidget(RB_Source_Network, 2, 0, 1, 4);
    sourceGrid->addWidget(L_Source_Host, 3, 1);
    sourceGrid->addWidget(E_Source_Host, 3, 2, 1, 2);
    sourceGrid->addWidget(L_Source_Port, 4, 1);
    // Left alignment keeps the narrow port field at its fixed width instead of filling the two
    // spanned columns.
    sourceGrid->addWidget(E_Source_Port, 4, 2, 1, 2, Qt::AlignLeft);
    sourceGrid->addWidget(RB_Source_Replay, 5, 0, 1, 4);
    sourceGrid->addWidget(L_Replay_File, 6, 1);
    sourceGrid->addWidget(E_Replay_File, 6, 2);
    sourceGrid->addWidget(Btn_Replay_Browse, 6, 3);
    // The field column takes the extra width, so the labels and the buttons keep their natural
    // widths.
    sourceGrid->setColumnStretch(2, 1);
    auto* sourceLayout = new QVBoxLayout(TS_Telegram_Source);
    sourceLayout->addWidget(L_Source);
    sourceLayout->addLayout(sourceGrid);
    sourceLayout->addStretch();

    // The tab captions start empty. Set_Lang fills them by finding each page with indexOf, so its
    // texts do not depend on the tab order.
    PC_Options->addTab(TS_Language, QString());
    PC_Options->addTab(TS_Con_Options, QString());
    PC_Options->addTab(TS_Soft_Settings, QString());
    PC_Options->addTab(TS_Telegram_Source, QString());
    // FormShow switches to the language page at every showing, so this choice only holds before
    // the first FormShow.
    PC_Options->setCurrentWidget(TS_Con_Options);

    auto* buttons = Make_Ok_Cancel_Row(this, Btn_OK, Btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(L_SW_Desc);
    layout->addWidget(PC_Options, 1);
    layout->addLayout(buttons);

    connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });
    // Every check-box toggle reruns Update_CheckBox, which enables the dependent controls.
    for (QCheckBox* cb : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
        connect(cb, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    connect(LL_Check_Update, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);
    // Switching the source fires toggled twice, once for the button turned off and once for the
    // one turned on. Update_Source reads all three states, so both calls end in the same enabling.
    for (QRadioButton* rb : {RB_Source_Serial, RB_Source_Network, RB_Source_Replay})
        connect(rb, &QRadioButton::toggled, this, &TFSoftOptions::Update_Source);
    connect(Btn_Refresh_Ports, &QPushButton::clicked, this, &TFSoftOptions::Btn_Refresh_PortsClick);
    connect(Btn_Replay_Browse, &QPushButton::clicked, this, &TFSoftOptions::Btn_Replay_BrowseClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This runs last: it sizes the dialog from the tab bar, which needs the captions set and the
    // outer layout present.
    Set_Lang();
}

void TFSoftOptions::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[msg::kTitle]));
    L_SW_Desc->setText(qs(m[msg::kDescription]));
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), qs(m[msg::kLanguageTab]));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), qs(m[msg::kConnectionTab]));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), qs(m[msg::kSettingsTab]));
    L_Sel_Lang->setText(qs(m[msg::kSelectedLanguage]));
    // The page label gets a literal page 1 of 1. Update_Lang_Page overwrites it with the real page
    // numbers, as LangClick does right after Set_Lang.
    L_Page_Lang->setText(qs(m[msg::kPage] + "1" + m[msg::kPageOf] + "1"));
    Btn_Prev->setText(qs(m[msg::kPrevious]));
    Btn_Next->setText(qs(m[msg::kNext]));
    CB_En_Con->setText(qs(m[msg::kEnableConnection]));
    CB_Update->setText(qs(m[msg::kCheckAtStart]));
    Btn_Check_Update->setText(qs(m[msg::kCheckUpdate]));
    Btn_OK->setText(qs(m[msg::kOk]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    CB_Soft_Set_Jump_Table->setText(qs(m[msg::kEnterJumps]));
    CB_DoubleClick_Auto_Size->setText(qs(m[msg::kDoubleClickAutoSize]));
    namespace lt = listen_text;
    PC_Options->setTabText(PC_Options->indexOf(TS_Telegram_Source), qs(m[lt::Source_Tab]));
    L_Source->setText(qs(m[lt::Source_Heading]));
    RB_Source_Serial->setText(qs(m[lt::Source_Serial]));
    L_Serial_Port->setText(qs(m[lt::Source_Serial_Port]));
    Btn_Refresh_Ports->setText(qs(m[lt::Source_Refresh]));
    Btn_Refresh_Ports->setToolTip(qs(m[lt::Source_Refresh_Tip]));
    CB_Serial_Port->setToolTip(qs(m[lt::Source_Port_Tip]));
    RB_Source_Network->setText(qs(m[lt::Source_Network]));
    L_Source_Host->setText(qs(m[lt::Source_Host]));
    L_Source_Port->setText(qs(m[lt::Source_Port]));
    RB_Source_Replay->setText(qs(m[lt::Source_Replay]));
    L_Replay_File->setText(qs(m[lt::Source_File]));
    Btn_Replay_Browse->setText(qs(m[lt::Source_Browse]));
    Btn_Replay_Browse->setToolTip(qs(m[lt::Source_Browse_Tip]));
    // The dialog keeps its width unless a language's tab captions need more:
    // then it widens so that every tab shows whole.
    const int tabs = PC_Options->tabBar()->sizeHint().width();
    // The width is the larger of Client_Width and the tab bar plus the outer margins plus 8 pixels
    // of slack. For example, tabs of 600 with margins of 11 and 11 give 630; tabs of 400 give 430,
    // so 540 is kept. The height always stays Client_Height.
    const QMargins outer = layout() ? layout()->contentsMargins() : QMargins();
    setFixedSize(std::max(Client_Width, tabs + outer.left() + outer.right() + 8), Client_Height);
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
}

void TFSoftOptions::FormShow()
{
    const auto& s = m_ctx.settings();
    // The saved language seeds m_page before the list is built. Btn_OKClick writes
    // m_page.Language_In_Use back, so an unchanged choice round-trips.
    m_page.Language_In_Use = s.language;
    Create_Lang_List();
    // The answer from a previous update check is hidden again at each showing.
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    {
        // Signals are blocked so that setting the boxes one by one does not run Update_CheckBox on
        // a half-loaded state. It runs once after the block ends.
        const QSignalBlocker b1(CB_En_Con), b2(CB_Update), b3(CB_Soft_Set_Jump_Table),
            b4(CB_DoubleClick_Auto_Size);
        CB_En_Con->setChecked(s.enable_internet);
        CB_Update->setChecked(s.enable_update);
        CB_Soft_Set_Jump_Table->setChecked(s.enable_jump_field_tables);
        CB_DoubleClick_Auto_Size->setChecked(s.Double_Click_Auto_Size);
    }
    Update_CheckBox();
    // The port list is refilled first. The saved port then replaces the edit text that the refill
    // restored.
    Btn_Refresh_PortsClick();
    CB_Serial_Port->setEditText(qs(s.serial_port));
    E_Source_Host->setText(qs(s.network_host));
    E_Source_Port->setText(qs(s.network_port));
    E_Replay_File->setText(qs(s.replay_file));
    (s.telegram_source == "network"  ? RB_Source_Network
     : s.telegram_source == "replay" ? RB_Source_Replay
                                     : RB_Source_Serial)
        ->setChecked(true);
    // This is called explicitly because setChecked emits toggled only on a change. A button that
    // was already checked would otherwise leave the enabling as it was.
    Update_Source();
}

int TFSoftOptions::Execute()
{
    FormShow();
    return exec();
}

void TFSoftOptions::Create_Lang_List()
{
    // The list is rebuilt from the workspace's language folders at every showing, then m_page's
    // current page is shown.
    m_page.Create_Lang_List(m_ctx.workspace().Language_Dirs());
    Update_Lang_Page(m_page.Show_Page);
}

void TFSoftOptions::Update_Lang_Page(int p)
{
    // m_page computes the whole page view. The loop indexes the six-element I_L and L_L arrays, so
    // the view must hold at most six slots.
    const shell::LangPageView v =
        m_page.Update_Lang_Page(p, m_ctx.messages(), m_ctx.workspace().Language_Dirs());
    L_Sel_Lang->setText(qs(v.L_Sel_Lang));
    L_Page_Lang->setText(qs(v.L_Page_Lang));
    Btn_Prev->setVisible(v.Btn_Prev_Visible);
    Btn_Next->setVisible(v.Btn_Next_Visible);
    for (size_t k = 0; k < v.slots.size(); ++k) {
        const shell::LangSlotView& slot = v.slots[k];
        L_L[k]->setText(qs(slot.label));
        L_L[k]->setVisible(slot.visible);
        QPixmap flag;
        // A flag is loaded only for a visible slot that has a picture path; otherwise the pixmap
        // stays null and the flag is hidden.
        if (slot.visible && !slot.picture.empty())
            flag.load(QString::fromStdString(slot.picture.string()));
        // A flag file that is no picture counts as no flag: the name stays.
        I_L[k]->setPixmap(flag);
        I_L[k]->setVisible(slot.visible && !flag.isNull());
    }
}

void TFSoftOptions::Btn_NextClick(bool next)
{
    // m_page moves the page and decides the bounds; the view is then redrawn from its Show_Page.
    m_page.Btn_NextClick(next);
    Update_Lang_Page(m_page.Show_Page);
}

void TFSoftOptions::LangClick(int k)
{
    // k runs from 1 to 6. An empty result, as for a slot with no language, ends the click with
    // nothing changed.
    const std::string chosen = m_page.Slot_Language(k);
    if (chosen.empty())
        return;
    // Answering No leaves the language and the page as they were.
    if (!m_ctx.prompter.Ask_Yes_No(m_page.Change_Question(chosen, m_ctx.messages())))
        return;
    // beforeLanguageChange runs before the choice is applied. If changeLanguage is set, it
    // replaces the dialog's own Set_Lang call.
    if (beforeLanguageChange)
        beforeLanguageChange();
    m_page.Apply_Choice(chosen, m_ctx.shell.messages, m_ctx.settings().language,
                        m_ctx.workspace().Language_Dirs());
    if (changeLanguage)
        changeLanguage();
    else
        Set_Lang();
    // Set_Lang resets the page texts; show the page the user is on, in the new
    // language, with the chosen language as the selected one.
    Update_Lang_Page(m_page.Show_Page);
}

void TFSoftOptions::Update_CheckBox()
{
    // The controls form a chain: the start-up check needs the connection enabled, and the check
    // button needs that box enabled and checked. For example, with the connection off the button
    // is disabled even while the update box is checked.
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

void TFSoftOptions::Btn_Check_UpdateClick()
{
    const auto& m = m_ctx.messages();
    // Having no checkVersion callback counts the same as having no newer version.
    const bool newer = m_ctx.checkVersion && m_ctx.checkVersion();
    if (newer)
        LL_Check_Update->setText(Link_Text(qs(m[msg::kNewVersion]), shell::ProductIdentity::Download_Page));
    else
        LL_Check_Update->setText(qs(m[msg::kNoUpdate]).toHtmlEscaped());
    LL_Check_Update->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick()
{
    // This opens the same page that the link text was built with in Btn_Check_UpdateClick.
    m_ctx.openUrl(std::string(shell::ProductIdentity::Download_Page));
}

void TFSoftOptions::Btn_Refresh_PortsClick()
{
    // clear() also empties the edit text, so the typed port is saved here and put back after the
    // list is refilled.
    const QString typed = CB_Serial_Port->currentText();
    CB_Serial_Port->clear();
    for (const SerialPortEntry& p : Serial_Ports())
        CB_Serial_Port->addItem(p.Description.isEmpty() ? p.Name : p.Name + " - " + p.Description);
    CB_Serial_Port->setEditText(typed);
}

void TFSoftOptions::Btn_Replay_BrowseClick()
{
    namespace lt = listen_text;
    const shell::MessageTable& m = m_ctx.messages();
    // The browser starts in the parent folder of the typed path. For example "cap/run.bin" gives
    // "cap", while a bare file name or an empty field gives an empty folder.
    const std::filesystem::path given(ss(E_Replay_File->text().trimmed()));
    const std::string folder = given.has_parent_path() ? given.parent_path().string() : std::string();
    // A raw capture of a serial port may have any name: every file is offered.
    const auto name = m_ctx.fileDialogs.Open_File_Name(this, m[lt::Source_Browse_Tip], folder,
                                                       m[lt::Replay_Filter] + " (*)");
    // Cancelling the file dialog leaves the field unchanged.
    if (name)
        E_Replay_File->setText(qs(*name));
}

void TFSoftOptions::Update_Source()
{
    // Only the fields under the checked source are enabled; the other two groups are disabled but
    // keep their values, which OK still saves.
    const bool serial = RB_Source_Serial->isChecked();
    const bool network = RB_Source_Network->isChecked();
    const bool replay = RB_Source_Replay->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(L_Serial_Port), static_cast<QWidget*>(CB_Serial_Port),
                       static_cast<QWidget*>(Btn_Refresh_Ports)})
        w->setEnabled(serial);
    for (QWidget* w : {static_cast<QWidget*>(L_Source_Host), static_cast<QWidget*>(E_Source_Host),
                       static_cast<QWidget*>(L_Source_Port), static_cast<QWidget*>(E_Source_Port)})
        w->setEnabled(network);
    L_Replay_File->setEnabled(replay);
    E_Replay_File->setEnabled(replay);
    Btn_Replay_Browse->setEnabled(replay);
}

void TFSoftOptions::Btn_OKClick()
{
    auto& s = m_ctx.settings();
    // The language comes from m_page, which LangClick may have changed during this showing.
    s.language = m_page.Language_In_Use;
    s.enable_internet = CB_En_Con->isChecked();
    s.enable_update = CB_Update->isChecked(); // kept even while the box is disabled
    s.enable_jump_field_tables = CB_Soft_Set_Jump_Table->isChecked();
    s.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
    // Exactly one of the three strings that FormShow reads back is written.
    s.telegram_source = RB_Source_Network->isChecked() ? "network" : RB_Source_Replay->isChecked() ? "replay" : "serial";
    // The port by its name: the list shows "name - description".
    s.serial_port = ss(CB_Serial_Port->currentText().section(QStringLiteral(" - "), 0, 0).trimmed());
    s.network_host = ss(E_Source_Host->text().trimmed());
    // The port is stored as trimmed text, in the same form FormShow puts back into the field.
    s.network_port = ss(E_Source_Port->text().trimmed());
    s.replay_file = ss(E_Replay_File->text().trimmed());
    accept();
}

} // namespace fabrello::ui
