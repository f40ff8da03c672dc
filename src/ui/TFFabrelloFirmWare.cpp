/*
 * The main window: step buttons for the active configuration, three icon buttons, the
 * configuration's name, the result of its last update, and a link shown when the version check
 * reports a newer version. Layout_Steps chooses the visible steps from the context's variant, and
 * Btn_Click routes every button press. Each dialog is created on first use by created() and kept
 * in its member pointer; several are wired to each other or to the lint-findings list at that
 * point. Change_Language retranslates the ones that exist. Update_Device checks the configuration
 * folder, builds the device image and hands the findings to the boot dialog, whose end refreshes
 * the update result. A timer repeats the version check while the settings allow it.
 */
#include "ui/TFFabrelloFirmWare.h"

#include "commission/Lint.h"

#include "image/DeviceImage.h"
#include "shell/Configurations.h"
#include "shell/Message.h"
#include "shell/ProductIdentity.h"
#include "updater/ExitStatus.h"
#include "updater/UpdateResult.h"
#include "ui/Guarded.h"
#include "bacnet/EdeExport.h"
#include "fieldbus/GsdExport.h"
#include "fieldbus/GsdmlExport.h"
#include "ui/TFAbout.h"
#include "ui/TFBACnetSlaveSetAccess.h"
#include "ui/TFBACnet_Eng_Unit.h"
#include "ui/TFProfinetFileName.h"
#include "ui/TFBoot.h"
#include "ui/TFEnOcean_Device.h"
#include "ui/TFEnOcean_SetAccess2.h"
#include "ui/TFEnOcean_Variable.h"
#include "ui/TFFabrelloFirmWareMessages.h"
#include "ui/TFMQTT_Set_Topic.h"
#include "ui/TFLint_Findings.h"
#include "ui/TFNew_Project.h"
#include "ui/TFOpenConf.h"
#include "ui/TFParGen.h"
#include "ui/TFSoftOptions.h"
#include "ui/TFTopicTemplate.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QApplication>
#include <QList>
#include <QCloseEvent>
#include <QColor>
#include <QPalette>
#include <QFrame>
#include <QPushButton>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace fabrello::ui {

namespace msg = main_window_msg;

namespace {

// Step rows are Row_Pitch apart from top 112. Row k's button is at 112 + 44k and its step label at
// 128 + 44k, so row 4 is at 288, which is CreateBin_Top.
constexpr int Step_Button_Width = 170;
constexpr int Step_Button_Height = 36;
constexpr int Icon_Button_Size = 50;
constexpr int Row_Pitch = 44;
constexpr int First_Step_Label_Top = 128;
constexpr int CreateBin_Top = 288;
constexpr int Step_Button_Left_2 = 258;   // the second column of step buttons
// The update result occupies the second column beside the update step.
constexpr int Update_Result_Width = 300;  // up to the maker's link

enum class IconKind { Info, Options, Close };

// The three title-bar pictures, drawn rather than looked up in an icon theme
// (a theme lookup searches the icon folders at every start).
QIcon drawnIcon(IconKind kind)
{
    // A 32 x 32 transparent, antialiased pixmap is drawn for each kind.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x1f, 0x4e, 0x8c);
    switch (kind) {
    case IconKind::Info: {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14, 7, 4, 4));
        p.drawRoundedRect(QRectF(14, 13, 4, 12), 1, 1);
        break;
    }
    case IconKind::Options: {
        // Three sliders.
        p.setPen(QPen(blue, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Each slider's knob x position. The sliders lie at y = 7, 16 and 25.
        const int knob[] = {10, 21, 14};
        for (int i = 0; i < 3; ++i) {
            const qreal y = 7 + i * 9;
            p.drawLine(QPointF(4, y), QPointF(28, y));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(knob[i], y), 3.5, 3.5);
        }
        break;
    }
    case IconKind::Close: {
        p.setPen(QPen(QColor(0xb0, 0x30, 0x30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    }
    }
    return QIcon(pm);
}

QPushButton* iconButton(QWidget* parent, const char* name, IconKind icon, int left)
{
    QPushButton* b = Make_Button(parent, name);
    b->setIcon(drawnIcon(icon));
    b->setIconSize(QSize(32, 32));
    // 50 px square buttons at top 8. The constructor places them at 516, 574 and 632, 58 px apart.
    b->setGeometry(left, 8, Icon_Button_Size, Icon_Button_Size);
    return b;
}

} // namespace

namespace {

// A workspace with only the program folder set; the other constructor takes it from there.
shell::Workspace portableFolders(const std::filesystem::path& programDir)
{
    shell::Workspace ws;
    ws.Set_Program_Dir(programDir);
    return ws;
}

} // namespace

TFFabrelloFirmWare::TFFabrelloFirmWare(UiContext& ctx, const std::filesystem::path& programDir)
    : TFFabrelloFirmWare(ctx, portableFolders(programDir))
{
}

TFFabrelloFirmWare::TFFabrelloFirmWare(UiContext& ctx, const shell::Workspace& folders)
    : QWidget(nullptr), m_ctx(ctx)
{
    using shell::ProductIdentity;
    setObjectName("TFFabrelloFirmWare");

    // Layout: the five steps of the converter; the entries of other family
    // members exist and are shown only for their variant (Layout_Steps).
    QLabel* L_SW_Code = Make_Code_Label(this);
    L_SW_Code->setGeometry(16, 8, 300, 34);
    L_SW_Desc = Make_Desc_Label(this);
    L_SW_Desc->setGeometry(16, 42, 480, 20);

    auto* Shape2 = new QFrame(this);
    Shape2->setObjectName("Shape2");
    Shape2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape2->setAutoFillBackground(true);
    QPalette boxColours = Shape2->palette();
    boxColours.setColor(QPalette::Window, QColor(0xf4, 0xf7, 0xfb));
    boxColours.setColor(QPalette::WindowText, QColor(0x8a, 0x9b, 0xb0));
    Shape2->setPalette(boxColours);
    Shape2->setGeometry(80, 70, 430, 36);
    L_Name_Conf = Make_Label(this, "L_Name_Conf");
    L_Name_Conf->setGeometry(87, 73, 416, 15);
    L_Name_Conf_L2 = Make_Label(this, "L_Name_Conf_L2");
    L_Name_Conf_L2->setGeometry(87, 88, 416, 15);
    QFont bold = L_Name_Conf_L2->font();
    bold.setBold(true);
    L_Name_Conf_L2->setFont(bold);
    L_Begin = Make_Label(this, "L_Begin");
    L_Begin->setGeometry(16, 84, 60, 16);
    L_Begin->setFont(bold);

    Btn_Info = iconButton(this, "Btn_Info", IconKind::Info, 516);
    Btn_Opz = iconButton(this, "Btn_Opz", IconKind::Options, 574);
    Btn_Close = iconButton(this, "Btn_Close", IconKind::Close, 632);

    // Eight step labels, L_Step_1 to L_Step_8, are created. Layout_Steps later shows one per row
    // it uses.
    for (int k = 0; k < 8; ++k) {
        const QByteArray name = "L_Step_" + QByteArray::number(k + 1);
        L_Step[k] = Make_Label(this, name.constData());
        L_Step[k]->setGeometry(16, First_Step_Label_Top + Row_Pitch * k, 60, 16);
        L_Step[k]->setFont(bold);
        L_Step[k]->setVisible(k < 5);
    }

    // Starting places only. Layout_Steps moves and shows the buttons of the current variant, and
    // some share a place (258, 244).
    Btn_New = makeStepButton("Btn_New", 80, 112);
    Btn_Open = makeStepButton("Btn_Open", 258, 112);
    Btn_Prm_Gen = makeStepButton("Btn_Prm_Gen", 80, 156);
    Btn_EnOcean_Access = makeStepButton("Btn_EnOcean_Access", 80, 200);
    Btn_MQTT_Set_Topic = makeStepButton("Btn_MQTT_Set_Topic", 80, 244);
    Btn_CreateBin = makeStepButton("Btn_CreateBin", 80, CreateBin_Top);
    Btn_PROFINET_XML = makeStepButton("Btn_PROFINET_XML", 258, 244);
    Btn_BACnet_SetAccess = makeStepButton("Btn_BACnet_SetAccess", 258, 200);
    Btn_BACnet_EDE_File = makeStepButton("Btn_BACnet_EDE_File", 258, 288);
    Btn_PROFIBUS_GSD = makeStepButton("Btn_PROFIBUS_GSD", 258, 244);
    for (QPushButton* b : {Btn_PROFINET_XML, Btn_BACnet_SetAccess, Btn_BACnet_EDE_File, Btn_PROFIBUS_GSD})
        b->hide();

    L_Corvane = Make_Label(this, "L_Corvane");
    L_Corvane->setTextFormat(Qt::RichText);
    L_Corvane->setText(Link_Text(qs(ProductIdentity::Maker_Web_Site).section("//", 1).section("www.", 1),
                                 ProductIdentity::Maker_Web_Site));
    L_Corvane->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    L_Corvane->move(565, First_Step_Label_Top + Row_Pitch * 4);
    L_Corvane->adjustSize();
    Mark_Focus(L_Corvane);

    auto* Shape1 = new QFrame(this);
    Shape1->setObjectName("Shape1");
    Shape1->setFrameShape(QFrame::NoFrame);
    Shape1->setAutoFillBackground(true);
    QPalette lineColour = Shape1->palette();
    lineColour.setColor(QPalette::Window, QColor(0x8a, 0x9b, 0xb0));
    Shape1->setPalette(lineColour);
    // A one-pixel rule below the last row; Layout_Steps moves it with the rows.
    Shape1->setGeometry(10, CreateBin_Top + 51, 674, 1);

    // How the last update of the configuration went, beside its step.
    L_Update_Result = Make_Label(this, "L_Update_Result");
    // It shares the update step's row, in the second column.
    L_Update_Result->setGeometry(Step_Button_Left_2, CreateBin_Top, Update_Result_Width, Step_Button_Height);
    L_Update_Result->setWordWrap(true);
    L_Update_Result->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    L_Update_Result->hide();

    LL_Update = Make_Label(this, "LL_Update");
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LL_Update->setGeometry(80, CreateBin_Top + 64, 520, 20);
    LL_Update->hide();
    Mark_Focus(LL_Update);

    // The rows depend on m_ctx.variant, so later code that tests isHidden (Fit_Step_Buttons,
    // Show_Update_Result) sees the final layout.
    Layout_Steps();

    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer_Update");
    // The first check waits First_Interval_Ms; Timer_UpdateTimer then switches to
    // Later_Interval_Ms.
    m_timer->setInterval(First_Interval_Ms);

    connect(m_timer, &QTimer::timeout, this, &TFFabrelloFirmWare::Timer_UpdateTimer);
    connect(LL_Update, &QLabel::linkActivated, this,
            [this] { m_ctx.openUrl(std::string(shell::ProductIdentity::Download_Page)); });
    connect(L_Corvane, &QLabel::linkActivated, this,
            [this] { m_ctx.openUrl(std::string(shell::ProductIdentity::Maker_Web_Site)); });
    // This catches every push button that exists at this point: the ten step buttons and the three
    // icon buttons. Dialogs are created later, so their buttons are not connected here. Each
    // lambda passes its own button as the sender.
    for (QPushButton* b : findChildren<QPushButton*>())
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });

    // Start-up: folders, settings, language and the remembered configuration.
    shell::Start_Up(m_ctx.shell, folders);
    Apply_Timer_Rule();
    setWindowTitle(qs(ProductIdentity::Window_Title));
    L_SW_Code->setText(qs(ProductIdentity::Product_Code));
    L_SW_Desc->setText(qs(ProductIdentity::Product_Description));
    Set_Lang();
}

TFFabrelloFirmWare::~TFFabrelloFirmWare() = default;

const enocean::TCatalog_EnOcean& TFFabrelloFirmWare::Catalog() const
{
    // The catalogue is read on first request only. The flag is set before the read, so a later
    // call never reads again.
    if (!m_catalogRead) {
        m_catalogRead = true;
        m_catalog.Read_Cat_EnOcean_XML((m_ctx.workspace().Catalog_Dir / "eep.xml").string());
    }
    return m_catalog;
}

void TFFabrelloFirmWare::Layout_Steps()
{
    using parameters::Variant;
    // One row per step; the converter's rows are those of the design, and a
    // family member's own steps follow its first three. The device image of
    // this program is the converter's, so only the converter has the update step.
    struct Row {
        QPushButton* first;
        QPushButton* second = nullptr;
    };
    // The first three rows are shared by every variant, and each variant adds its own. ZRB and
    // ZRA/ZRC end with five rows; ZRD and ZRE end with four.
    std::vector<Row> rows = {{Btn_New, Btn_Open}, {Btn_Prm_Gen}, {Btn_EnOcean_Access}};
    switch (m_ctx.variant) {
    case Variant::ZRB:
        rows.push_back({Btn_BACnet_SetAccess});
        rows.push_back({Btn_BACnet_EDE_File});
        break;
    case Variant::ZRD: rows.push_back({Btn_PROFIBUS_GSD}); break;
    case Variant::ZRE: rows.push_back({Btn_PROFINET_XML}); break;
    case Variant::ZRA:
    case Variant::ZRC:
        rows.push_back({Btn_MQTT_Set_Topic});
        rows.push_back({Btn_CreateBin});
        break;
    }
    // Everything is hidden first, so only the buttons of the chosen rows end up shown.
    for (QPushButton* b : {Btn_New, Btn_Open, Btn_Prm_Gen, Btn_EnOcean_Access, Btn_MQTT_Set_Topic, Btn_CreateBin,
                           Btn_PROFINET_XML, Btn_BACnet_SetAccess, Btn_BACnet_EDE_File, Btn_PROFIBUS_GSD})
        b->hide();
    const int count = int(rows.size());
    for (int k = 0; k < count; ++k) {
        const int top = 112 + Row_Pitch * k;
        rows[size_t(k)].first->move(80, top);
        rows[size_t(k)].first->show();
        if (QPushButton* second = rows[size_t(k)].second) {
            second->move(Step_Button_Left_2, top);
            second->show();
        }
    }
    for (int k = 0; k < 8; ++k)
        L_Step[k]->setVisible(k < count);
    // Focus order down the rows.
    QWidget* previous = Btn_Close;
    for (const Row& r : rows) {
        for (QPushButton* b : {r.first, r.second}) {
            if (b) {
                setTabOrder(previous, b);
                previous = b;
            }
        }
    }
    // The height follows the last row. With five rows, lastTop is 288, the rule sits at 339, the
    // link at 352 and the window is 440 high. With four rows the window is 396 high.
    const int lastTop = 112 + Row_Pitch * (count - 1);
    L_Corvane->move(565, First_Step_Label_Top + Row_Pitch * (count - 1));
    if (auto* Shape1 = findChild<QFrame*>("Shape1"))
        Shape1->setGeometry(10, lastTop + 51, 674, 1);
    LL_Update->move(80, lastTop + 64);
    setFixedSize(Client_Width, lastTop + 152);
}

QPushButton* TFFabrelloFirmWare::makeStepButton(const char* name, int left, int top)
{
    QPushButton* b = Make_Button(this, name);
    b->setGeometry(left, top, Step_Button_Width, Step_Button_Height);
    return b;
}

// The dialog is built once, with the context, the extra arguments and this window as parent. slot
// is the member pointer, so later calls return the same dialog.
template <class Dialog, class... Args> Dialog* TFFabrelloFirmWare::created(Dialog*& slot, Args&... args)
{
    if (!slot) {
        slot = new Dialog(m_ctx, args..., this);
        Remember_Dialog_Position(slot);
    }
    return slot;
}

// Creates every dialog and its companions that do not exist yet. The options dialog calls it
// before a language change, so Change_Language finds them all.
void TFFabrelloFirmWare::Create_Dialogs()
{
    New_Project_Dialog();
    Open_Conf_Dialog();
    About_Dialog();
    Options_Dialog();
    ParGen_Dialog();
    Boot_Dialog();
    EnOcean_Dialog();
    MQTT_Set_Topic_Dialog();
    Profinet_File_Name_Dialog();
    BACnet_Dialog();
    Lint_Findings_Dialog();
}

TFNew_Project* TFFabrelloFirmWare::New_Project_Dialog()
{
    return created(m_newProject);
}

TFOpenConf* TFFabrelloFirmWare::Open_Conf_Dialog()
{
    return created(m_openConf);
}

TFAbout* TFFabrelloFirmWare::About_Dialog()
{
    return created(m_about);
}

TFSoftOptions* TFFabrelloFirmWare::Options_Dialog()
{
    if (!m_options) {
        created(m_options);
        m_options->beforeLanguageChange = [this] { Create_Dialogs(); };
        m_options->changeLanguage = [this] { Change_Language(); };
    }
    return m_options;
}

TFParGen* TFFabrelloFirmWare::ParGen_Dialog()
{
    return created(m_parGen);
}

TFBoot* TFFabrelloFirmWare::Boot_Dialog()
{
    if (!m_boot) {
        created(m_boot);
        // When the updater ends, the update result beside its step is reread.
        connect(m_boot, &TFBoot::updaterEnded, this, &TFFabrelloFirmWare::Show_Update_Result);
    }
    return m_boot;
}

TFEnOcean_SetAccess2* TFFabrelloFirmWare::EnOcean_Dialog()
{
    if (!m_enOcean) {
        // The editor receives m_catalog itself, possibly still unread; loadCatalogue lets it
        // trigger the read when it needs the catalogue.
        created(m_enOcean, m_catalog);
        m_enOcean->loadCatalogue = [this] { Catalog(); };
        // Returns true when the user agrees to save despite errors. Otherwise, if the user picked
        // a finding in the list, the editor shows it, and the save is declined.
        m_enOcean->askSaveWithErrors = [this](const std::vector<commission::Finding>& findings) {
            TFLint_Findings* list = Lint_Findings_Dialog();
            if (list->Execute_Save_Errors(findings) == QDialog::Accepted)
                return true;
            if (list->Chosen)
                m_enOcean->Show_Finding(*list->Chosen);
            return false;
        };
        created(m_enOceanDevice);
        created(m_enOceanVariable, m_catalog);
        // The device and variable dialogs are created with the editor and handed to it. The
        // variable dialog shares the same catalogue object.
        m_enOcean->Set_Dialogs(m_enOceanDevice, m_enOceanVariable);
    }
    return m_enOcean;
}

TFEnOcean_Device* TFFabrelloFirmWare::EnOcean_Device_Dialog()
{
    EnOcean_Dialog();
    return m_enOceanDevice;
}

TFEnOcean_Variable* TFFabrelloFirmWare::EnOcean_Variable_Dialog()
{
    EnOcean_Dialog();
    return m_enOceanVariable;
}

TFMQTT_Set_Topic* TFFabrelloFirmWare::MQTT_Set_Topic_Dialog()
{
    if (!m_mqttSetTopic) {
        // The template editor is created after the topic tables, which open it.
        created(m_mqttSetTopic);
        // The topic tables get the catalogue through a call, so it is read only when they ask.
        m_mqttSetTopic->catalogue = [this]() -> const enocean::TCatalog_EnOcean& { return Catalog(); };
        m_mqttSetTopic->askSaveWithErrors = [this](const std::vector<commission::Finding>& findings) {
            TFLint_Findings* list = Lint_Findings_Dialog();
            if (list->Execute_Save_Errors(findings) == QDialog::Accepted)
                return true;
            if (list->Chosen)
                m_mqttSetTopic->Show_Finding(*list->Chosen);
            return false;
        };
        created(m_topicTemplate);
        m_mqttSetTopic->Set_Template_Editor(m_topicTemplate);
    }
    return m_mqttSetTopic;
}

TFTopicTemplate* TFFabrelloFirmWare::Topic_Template_Dialog()
{
    MQTT_Set_Topic_Dialog();
    return m_topicTemplate;
}

TFLint_Findings* TFFabrelloFirmWare::Lint_Findings_Dialog()
{
    return created(m_lintFindings);
}

TFProfinetFileName* TFFabrelloFirmWare::Profinet_File_Name_Dialog()
{
    return created(m_profinetFileName);
}

TFBACnetSlaveSetAccess* TFFabrelloFirmWare::BACnet_Dialog()
{
    if (!m_bacnetSetAccess) {
        // The unit chooser first, then the tables that open it.
        created(m_bacnetEngUnit);
        // The unit chooser is created first so it can be handed to the tables.
        created(m_bacnetSetAccess);
        m_bacnetSetAccess->Set_Eng_Unit_Dialog(m_bacnetEngUnit);
    }
    return m_bacnetSetAccess;
}

TFBACnet_Eng_Unit* TFFabrelloFirmWare::BACnet_Eng_Unit_Dialog()
{
    BACnet_Dialog();
    return m_bacnetEngUnit;
}

void TFFabrelloFirmWare::Set_Lang()
{
    const auto& m = m_ctx.messages();
    L_Begin->setText(qs(m[msg::kBegin]));
    // Step labels use consecutive messages from kStep1.
    for (int k = 0; k < 8; ++k)
        L_Step[k]->setText(qs(m[msg::kStep1 + k]));
    Btn_Info->setToolTip(qs(m[msg::kInformation]));
    Btn_Opz->setToolTip(qs(m[msg::kOptions]));
    Btn_Close->setToolTip(qs(m[msg::kClose]));
    Btn_Info->setAccessibleName(qs(m[msg::kInformation]));
    Btn_Opz->setAccessibleName(qs(m[msg::kOptions]));
    Btn_Close->setAccessibleName(qs(m[msg::kClose]));
    Btn_New->setText(qs(m[msg::kNew]));
    Btn_Open->setText(qs(m[msg::kOpen]));
    Btn_CreateBin->setText(qs(m[msg::kUpdateDevice]));
    Btn_Prm_Gen->setText(qs(m[msg::kSetCommunication]));
    Btn_EnOcean_Access->setText(qs(m[msg::kEnOceanAccess]));
    Btn_New->setToolTip(qs(m[msg::kNewHint]));
    Btn_Open->setToolTip(qs(m[msg::kOpenHint]));
    Btn_Prm_Gen->setToolTip(qs(m[msg::kSetCommunicationHint]));
    Btn_EnOcean_Access->setToolTip(qs(m[msg::kEnOceanAccessHint]));
    Btn_CreateBin->setToolTip(qs(m[msg::kUpdateDeviceHint]));
    Btn_MQTT_Set_Topic->setText(qs(m[msg::kMqttSetTopic]));
    Btn_MQTT_Set_Topic->setToolTip(qs(m[msg::kMqttSetTopicHint]));
    Btn_PROFINET_XML->setText(qs(m[msg::kProfinetXml]));
    Btn_PROFINET_XML->setToolTip(qs(m[msg::kProfinetXmlHint]));
    Btn_BACnet_SetAccess->setText(qs(m[msg::kBacnetAccess]));
    Btn_BACnet_SetAccess->setToolTip(qs(m[msg::kBacnetAccessHint]));
    Btn_BACnet_EDE_File->setText(qs(m[msg::kBacnetEde]));
    Btn_BACnet_EDE_File->setToolTip(qs(m[msg::kBacnetEdeHint]));
    Btn_PROFIBUS_GSD->setText(qs(m[msg::kProfibusGsd]));
    Btn_PROFIBUS_GSD->setToolTip(qs(m[msg::kProfibusGsdHint]));
    // Widths and mnemonics depend on the new texts, so the fitting runs after them.
    Fit_Step_Buttons();
    Show_Configuration();
}

void TFFabrelloFirmWare::Show_Configuration()
{
    const auto& m = m_ctx.messages();
    const auto& ws = m_ctx.workspace();
    if (ws.Has_Project()) {
        L_Name_Conf->setText(qs(m[msg::kOpenedConfiguration]));
        L_Name_Conf_L2->setText(qs(ws.Project_Name));
        // A long name is shortened in the middle to fit the box; the tool
        // tip shows it whole.
        const QString name = qs(ws.Project_Name);
        // Elided to the label's content width; the tip holds the full name only when it was
        // shortened.
        const QString shown = L_Name_Conf_L2->fontMetrics().elidedText(
            name, Qt::ElideMiddle, L_Name_Conf_L2->contentsRect().width());
        L_Name_Conf_L2->setText(shown);
        L_Name_Conf_L2->setToolTip(shown == name ? QString() : name);
    } else {
        L_Name_Conf->setText(qs(m[msg::kNoConfiguration]));
        L_Name_Conf_L2->setText(qs(m[msg::kNoConfigurationHint]));
        L_Name_Conf_L2->setToolTip(QString());
    }
    Show_Update_Result();
}

namespace {

// Why the last update failed, in the user's language, by the updater's exit
// status; -1 where only the updater's own words say it.
int failureReasonMessage(int exitStatus)
{
    switch (exitStatus) {
    case updater::Exit_Bad_Hand_Off: return msg::kReasonHandOffRefused;
    case updater::Exit_Not_Answering: return msg::kReasonNotAnswering;
    case updater::Exit_Refused: return msg::kReasonDeviceRefused;
    case updater::Exit_Verify_Mismatch: return msg::kReasonReadBackDiffers;
    default: return -1;
    }
}

} // namespace

void TFFabrelloFirmWare::Show_Update_Result()
{
    const auto& ws = m_ctx.workspace();
    // The result file is looked for in the project's bin folder. With no project there is no
    // result.
    const std::optional<updater::UpdateResultFile> r =
        ws.Has_Project() ? updater::Read_Update_Result(ws.Project_Dir / "bin") : std::nullopt;
    // Also hidden when the variant has no update step.
    if (!r || Btn_CreateBin->isHidden()) {
        L_Update_Result->clear();
        L_Update_Result->setToolTip(QString());
        L_Update_Result->hide();
        return;
    }
    using updater::UpdateEnd;
    shell::Message text;
    std::string detail; // the updater's own words, shown in the tip under the user's language
    switch (r->Outcome) {
    case UpdateEnd::Success:
        text = shell::Msg(msg::kUpdateDone, {r->Time, std::to_string(r->Bytes), std::to_string(r->Repeats)});
        break;
    case UpdateEnd::Failed:
        // A known exit status gets a translated reason, with the updater's own words kept for the
        // tip. Any other status shows the updater's reason directly.
        if (const int reason = failureReasonMessage(r->Exit_Status); reason >= 0) {
            text = shell::Msg(msg::kUpdateFailed, {r->Time, m_ctx.messages()[reason]});
            detail = r->Reason;
        } else {
            text = shell::Msg(msg::kUpdateFailed, {r->Time, r->Reason});
        }
        break;
    case UpdateEnd::Stopped: text = shell::Msg(msg::kUpdateStopped, {r->Time}); break;
    }
    const QString whole = qs(shell::Format_Message(text, m_ctx.messages()));
    // Two lines beside the step; a long reason is shortened and shown whole as a tip.
    const QFontMetrics fm = L_Update_Result->fontMetrics();
    // As wide as the label and tall enough that boundingRect measures the full wrapped height.
    const QRect room(0, 0, L_Update_Result->width(), 10000);
    QString shown = whole;
    // While the wrapped text is taller than the label, the text is elided to a width starting at
    // twice the label width, which shrinks by one average character each pass. For example, a 300
    // px label with 7 px characters tries 600, 593, 586 and so on, until the text fits or the
    // width reaches 0.
    for (int width = 2 * room.width(); width > 0
         && fm.boundingRect(room, Qt::TextWordWrap, shown).height() > L_Update_Result->height();
         width -= fm.averageCharWidth())
        shown = fm.elidedText(whole, Qt::ElideRight, width);
    L_Update_Result->setText(shown);
    // The full text becomes the tip when it was shortened. A failure detail always adds a tip with
    // the full text plus the detail.
    QString tip = shown == whole ? QString() : whole;
    if (!detail.empty())
        tip = whole + "\n" + qs(detail);
    L_Update_Result->setToolTip(tip);
    QPalette pal = L_Update_Result->palette();
    pal.setColor(QPalette::WindowText, r->Outcome == UpdateEnd::Success ? QColor(0x1b, 0x7a, 0x2b)
                                                                           : QColor(0xb0, 0x1c, 0x1c));
    L_Update_Result->setPalette(pal);
    L_Update_Result->show();
}

void TFFabrelloFirmWare::Fit_Step_Buttons()
{
    // Each step button keeps its place and grows to the right when its text
    // needs more than the usual width; Alt + a letter of its text presses it.
    QList<QAbstractButton*> shown;
    for (QPushButton* b : {Btn_New, Btn_Open, Btn_Prm_Gen, Btn_EnOcean_Access, Btn_MQTT_Set_Topic,
                           Btn_CreateBin, Btn_PROFINET_XML, Btn_BACnet_SetAccess, Btn_BACnet_EDE_File,
                           Btn_PROFIBUS_GSD}) {
        // Only visible buttons get mnemonics and widths, at least 170 px each.
        if (!b->isHidden())
            shown.push_back(b);
    }
    Assign_Mnemonics(shown);
    for (QAbstractButton* b : shown)
        b->resize(std::max(Step_Button_Width, b->sizeHint().width()), Step_Button_Height);
}

void TFFabrelloFirmWare::Change_Language()
{
    Set_Lang();
    if (m_newProject)
        m_newProject->Set_Lang();
    if (m_openConf)
        m_openConf->Set_Lang();
    if (m_options)
        m_options->Set_Lang();
    if (m_boot)
        m_boot->Set_Lang();
    if (m_lintFindings)
        m_lintFindings->Set_Lang();
    if (m_parGen)
        m_parGen->Set_Lang();
    // The device and variable dialogs keep the language of the start.
    if (m_enOcean)
        m_enOcean->Set_Lang();
    if (m_mqttSetTopic)
        m_mqttSetTopic->Set_Lang();
    if (m_profinetFileName)
        m_profinetFileName->Set_Lang();
    if (m_bacnetSetAccess)
        m_bacnetSetAccess->Set_Lang();
    if (m_bacnetEngUnit)
        m_bacnetEngUnit->Set_Lang();
}

// New, Open, Close, Info and Options work without a configuration. The steps after the project
// check need one.
void TFFabrelloFirmWare::Btn_Click(QObject* sender)
{
    if (sender == Btn_New) {
        Create_New_Project();
        return;
    }
    if (sender == Btn_Open) {
        Open_Project();
        return;
    }
    if (sender == Btn_Close) {
        close();
        return;
    }
    if (sender == Btn_Info) {
        About_Dialog()->Execute();
        return;
    }
    if (sender == Btn_Opz) {
        if (Options_Dialog()->Execute() == QDialog::Accepted) {
            // Settings are saved only when Options was accepted. The timer rule runs again because
            // the version-check setting may have changed.
            guarded(m_ctx.prompter, [&] { shell::Save_Setting(m_ctx.shell); });
            Apply_Timer_Rule();
        }
        return;
    }
    // Every other step needs an active configuration.
    if (!m_ctx.workspace().Has_Project()) {
        m_ctx.prompter.Error(m_ctx.messages()[msg::kNoProject]);
        return;
    }
    if (sender == Btn_Prm_Gen) {
        guarded(m_ctx.prompter, [&] { ParGen_Dialog()->Execute(); });
        return;
    }
    if (sender == Btn_EnOcean_Access) {
        guarded(m_ctx.prompter, [&] { EnOcean_Dialog()->Execute(); });
        return;
    }
    if (sender == Btn_MQTT_Set_Topic) {
        MQTT_Set_Topic_Dialog()->Execute();
        return;
    }
    if (sender == Btn_CreateBin) {
        Update_Device();
        return;
    }
    if (sender == Btn_PROFINET_XML) {
        PROFINET_XML();
        return;
    }
    if (sender == Btn_BACnet_SetAccess) {
        BACnet_SetAccess();
        return;
    }
    if (sender == Btn_BACnet_EDE_File) {
        BACnet_EDE_File();
        return;
    }
    if (sender == Btn_PROFIBUS_GSD) {
        PROFIBUS_GSD();
        return;
    }
}

void TFFabrelloFirmWare::PROFINET_XML()
{
    TFProfinetFileName* names = Profinet_File_Name_Dialog();
    if (names->Execute() != QDialog::Accepted)
        return;
    // The composed file name comes from the name dialog.
    const std::string name = names->Name_File_XML;
    const auto& ws = m_ctx.workspace();
    // The composed name is proposed in the configuration's folder and is the
    // only name offered; only the folder chosen counts.
    const auto chosen = m_ctx.fileDialogs.Save_File_Name(this, m_ctx.messages()[msg::kProfinetXml], (ws.Project_Dir / name).string(),
                                                         "PROFINET XML (" + name + ")");
    guarded(m_ctx.prompter,
            [&] { fieldbus::PROFINET_XML(ws, name, chosen, m_ctx.messages(), m_ctx.prompter); });
}

void TFFabrelloFirmWare::BACnet_SetAccess()
{
    // The converter has no BACnet side: the step opens the access tables only
    // for the family member that has one.
    if (m_ctx.variant != parameters::Variant::ZRB)
        return;
    guarded(m_ctx.prompter, [&] { BACnet_Dialog()->Execute(); });
}

void TFFabrelloFirmWare::BACnet_EDE_File()
{
    const auto& ws = m_ctx.workspace();
    const auto chosen = m_ctx.fileDialogs.Save_File_Name(this, m_ctx.messages()[msg::kBacnetEde], ws.Project_Dir.string(),
                                                         "CSV (MS-DOS) (*.csv)");
    guarded(m_ctx.prompter, [&] {
        // The EDE export is stamped with the local time at the moment of export.
        bacnet::BACnet_EDE_File(ws, chosen, m_ctx.messages(), m_ctx.prompter, bacnet::Ede_Local_Time_Now());
    });
}

void TFFabrelloFirmWare::PROFIBUS_GSD()
{
    const auto& ws = m_ctx.workspace();
    // The check comes before the file dialog, so a refused start asks for no file name.
    if (!fieldbus::PROFIBUS_GSD_Can_Start(ws, m_ctx.messages(), m_ctx.prompter))
        return;
    const auto chosen = m_ctx.fileDialogs.Save_File_Name(this, m_ctx.messages()[msg::kProfibusGsd], ws.Project_Dir.string(),
                                                         "Generic Station Description (*.gsd)");
    guarded(m_ctx.prompter, [&] { fieldbus::PROFIBUS_GSD(ws, chosen, m_ctx.messages(), m_ctx.prompter); });
}

void TFFabrelloFirmWare::Update_Device()
{
    // The check first: the editors never look at each other, and a fault in
    // the data array is otherwise found only on site. Errors ask before going
    // on; warnings and notes are shown by the update dialog. A file that cannot
    // be read is left to the build below, which stops with its own error.
    std::vector<commission::Finding> findings =
        commission::Lint_Folder(m_ctx.workspace().Project_Dir, Catalog(), std::time(nullptr));
    const bool unreadable = std::any_of(findings.begin(), findings.end(),
                                        [](const commission::Finding& f) { return f.Code == "F001"; });
    // With no F001 finding and at least one error, the user must agree to go on. A refusal opens
    // the finding chosen in the list, if any, and stops.
    if (!unreadable && commission::Count_Findings(findings).Errors > 0
        && Lint_Findings_Dialog()->Execute_Errors(findings) != QDialog::Accepted) {
        if (Lint_Findings_Dialog()->Chosen)
            Open_Finding(*Lint_Findings_Dialog()->Chosen);
        return;
    }
    // guarded returns false when the build or the bank-file write failed; nothing further runs
    // then.
    const bool built = guarded(m_ctx.prompter, [&] {
        // The device image is created once and reused by later updates.
        if (!m_image)
            m_image = std::make_unique<image::DeviceImage>();
        m_image->Build_Device_Image(m_ctx.workspace(), Catalog());
        m_image->Write_Bank_Files(m_ctx.workspace());
    });
    if (!built)
        return;
    TFBoot* boot = Boot_Dialog();
    boot->Form_Type = TFBoot::FormType::Ethernet;
    // The boot dialog receives the findings and the list dialog to show them in.
    boot->Set_Findings(std::move(findings), Lint_Findings_Dialog());
    boot->Execute();
    // A finding picked in the boot dialog opens the editor of its file.
    if (boot->Chosen_Finding)
        Open_Finding(*boot->Chosen_Finding);
}

void TFFabrelloFirmWare::Open_Finding(const commission::Finding& finding)
{
    // The step that edits the finding's file, on the device, variable or row it names.
    if (finding.File == "EnOcean.xml") {
        guarded(m_ctx.prompter, [&] {
            TFEnOcean_SetAccess2* d = EnOcean_Dialog();
            d->FormShow();
            d->Show_Finding(finding);
            d->exec();
        });
    } else if (finding.File == "MQTT_Set_Topic.xml") {
        TFMQTT_Set_Topic* d = MQTT_Set_Topic_Dialog();
        d->FormShow();
        d->Show_Finding(finding);
        d->exec();
    } else if (finding.File == "ParGen.xml") {
        guarded(m_ctx.prompter, [&] { ParGen_Dialog()->Execute(); });
    }
}

void TFFabrelloFirmWare::Create_New_Project()
{
    if (New_Project_Dialog()->Execute() != QDialog::Accepted)
        return;
    // After a new or opened configuration, the EnOcean editor drops what it held of the previous
    // one, and the name and update result are redrawn.
    Forget_Configuration();
    Show_Configuration();
}

void TFFabrelloFirmWare::Forget_Configuration()
{
    if (m_enOcean)
        m_enOcean->Forget_Configuration();
}

void TFFabrelloFirmWare::Open_Project()
{
    if (Open_Conf_Dialog()->Execute() != QDialog::Accepted)
        return;
    // A nonzero result is a message index to show as an error; the forget and redraw below run in
    // either case.
    const int message = shell::Open_Configuration(m_ctx.workspace(), Open_Conf_Dialog()->Name_Conf);
    if (message != 0)
        m_ctx.prompter.Error(m_ctx.messages()[message]);
    Forget_Configuration();
    Show_Configuration();
}

void TFFabrelloFirmWare::Apply_Timer_Rule()
{
    // Stops the timer when version checks are off. Otherwise it starts the timer only if it is
    // idle.
    if (!shell::Version_Check_Enabled(m_ctx.settings()))
        m_timer->stop();
    else if (!m_timer->isActive())
        m_timer->start(); // an interval already running keeps its countdown
}

void TFFabrelloFirmWare::Timer_UpdateTimer()
{
    m_timer->stop();
    // An unset checkVersion counts as no newer version. The call runs here, on the window's
    // thread.
    const bool newer = m_ctx.checkVersion && m_ctx.checkVersion();
    if (newer) {
        LL_Update->setText(Link_Text(qs(m_ctx.messages()[msg::kNewVersion]), shell::ProductIdentity::Download_Page));
        // Its place is fixed; it grows to its text.
        LL_Update->resize(std::max(LL_Update->width(), LL_Update->sizeHint().width()),
                          std::max(LL_Update->height(), LL_Update->sizeHint().height()));
        LL_Update->show();
    } else {
        LL_Update->hide();
    }
    // After the first check, later checks wait Later_Interval_Ms.
    m_timer->setInterval(Later_Interval_Ms);
    m_timer->start();
}

void TFFabrelloFirmWare::closeEvent(QCloseEvent* event)
{
    // Closing never depends on the settings file: a failed write is reported
    // once and the program ends all the same.
    if (!m_closed) {
        m_closed = true;
        m_timer->stop();
        guarded(m_ctx.prompter, [&] { shell::Save_Setting(m_ctx.shell); });
    }
    event->accept();
}

} // namespace fabrello::ui
