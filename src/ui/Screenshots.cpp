/*
 * Drives the main window and its dialogs through prepared states and saves each one as a PNG.
 * Save_Screenshots is the entry point: for ZRC it walks the dialogs in a fixed order, hands the
 * EnOcean, MQTT, family and listening groups to the other Save_ functions, then switches to German
 * and repeats a subset; any other variant goes to Save_Variant_Screenshots. Every picture goes
 * through save, which first lets events run so the window is painted. Each step folds its result
 * into 'ok', so one failed picture does not stop the rest. Dialogs are shown with show and hide
 * rather than exec, so the run needs no user.
 */
#include "ui/Screenshots.h"

#include "commission/Lint.h"
#include "base/AtomicFile.h"
#include "enocean/DeviceCsv.h"
#include "esp3/Erp1.h"
#include "esp3/ReplayFile.h"

#include "ui/TFAbout.h"
#include "ui/EnOceanListening.h"
#include "ui/TFBACnetSlaveSetAccess.h"
#include "ui/TFBACnet_Eng_Unit.h"
#include "ui/TFProfinetFileName.h"
#include "ui/TFBoot.h"
#include "ui/TFCsv_Import.h"
#include "ui/TFEnOcean_Device.h"
#include "ui/TFEnOcean_SetAccess2.h"
#include "ui/TFEnOcean_Variable.h"
#include "ui/TFFabrelloFirmWare.h"
#include "ui/TFLearn_Eep.h"
#include "ui/TFLint_Findings.h"
#include "ui/TFMQTT_Set_Topic.h"
#include "ui/TFNew_Project.h"
#include "ui/TFOpenConf.h"
#include "ui/TFParGen.h"
#include "ui/TFSoftOptions.h"
#include "ui/TFTelegram_Monitor.h"
#include "ui/TFTopicTemplate.h"
#include "ui/GridView.h"
#include "ui/UiContext.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>

#include <chrono>
#include <functional>

#include <cstdio>
#include <ctime>
#include <span>
#include <string>

namespace fabrello::ui {
namespace {

// Five rounds of event processing with a 40 ms pause, about 200 ms per picture.
void settle()
{
    // Let the window system map and paint the window.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(40);
    }
}

// On success the file's path goes to standard output; on failure a message goes to standard error.
// Either way the run goes on.
bool save(QWidget* w, const std::filesystem::path& folder, const char* name)
{
    settle();
    const auto file = folder / (std::string(name) + ".png");
    if (!w->grab().save(QString::fromStdString(file.string()), "PNG")) {
        std::fprintf(stderr, "fabrello: cannot save the picture %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s\n", file.string().c_str());
    return true;
}

// A self-signed certificate of a test broker, as a user pastes one.
const char* const Sample_Certificate =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBuDCCAV2gAwIBAgIUHinn4Rtgh/ZwZMyg0ZXez/dGfnswCgYIKoZIzj0EAwIw\n"
    "MTEaMBgGA1UEAwwRYnJva2VyLmRlbW8ubG9jYWwxEzARBgNVBAoMCkRlbW8gUGxh\n"
    "bnQwHhcNMjYxMjEzMDQyMTQzWhcNMzYxMjEwMDQyMTQzWjAxMRowGAYDVQQDDBFi\n"
    "cm9rZXIuZGVtby5sb2NhbDETMBEGA1UECgwKRGVtbyBQbGFudDBZMBMGByqGSM49\n"
    "AgEGCCqGSM49AwEHA0IABM6BFTk8tmOjQAjSWzD+RHvXxUl82eIFI8laBJ6XTK4Y\n"
    "nrqR8/Sn5ZmQ/m8xDuC0q5qTR0pOVlVB6/BJVc1T1WGjUzBRMB0GA1UdDgQWBBTj\n"
    "POMTk2nj8fvlRlLr7ryY8PVBVDAfBgNVHSMEGDAWgBTjPOMTk2nj8fvlRlLr7ryY\n"
    "8PVBVDAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0kAMEYCIQC5BpJlHEeG\n"
    "0KZrrlTu66zZFGnSHJnSlwJxykmmqILKVwIhAO5fWb3kKHTuqPFLIHqsPS8dkDdZ\n"
    "wXEd1y8gN1K0fTYw\n"
    "-----END CERTIFICATE-----";

// Processes events until 'done' holds or a few seconds pass.
bool waitFor(const std::function<bool()>& done)
{
    // A ten-second deadline on the steady clock, so changes of the wall clock do not shorten or
    // stretch the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// Two seconds heard in the demo office: the temperature sensor, the rocker
// pressed and released, the motion sensor, and a neighbour's contact
// teaching in.
const char* const Demo_Office_Replay =
    "# the demo office, two seconds\n"
    "0ms 55000A0701EBA5000055080182B1C40001FFFFFFFF2D0017\n"
    "300ms 55000707017AF670FEF1A2B33001FFFFFFFF3A0028\n"
    "500ms 55000707017AF600FEF1A2B32001FFFFFFFF3A0065\n"
    "900ms 55000A0701EBA5C800FF0905A1C3D70001FFFFFFFF3400B1\n"
    "1400ms 55000707017AD5000199AABB0001FFFFFFFF3D00B7\n";

// A delivery list: the demo's temperature sensor again, a new one, and one
// whose data field is misspelt.
std::string deliveryList(const enocean::TDevList& devices)
{
    // Reuses the export's own header line, up to and including the first CRLF, so the columns
    // match what the importer reads.
    const std::string exported = enocean::Devices_Csv(devices);
    const std::string header = exported.substr(0, exported.find("\r\n") + 2);
    // Every row shares this tail; the three rows differ only in the ID, the field name before the
    // last two numbers, and those numbers.
    const std::string row = ",Unsecure,,,No RLC algorithm,No,No MAC,No data encryption,No PTM,Unidirectional,"
                            "0xA5,0x02,0x05,1,";
    return header + "0x0182B1C4" + row + "Temperature,10,0\r\n" + "0x0197A3E2" + row + "Temperature,40,0\r\n"
           + "0x0197A3E3" + row + "Temperatur,41,0\r\n";
}

} // namespace

bool Save_Screenshots(TFFabrelloFirmWare& main, UiContext& ctx, const std::filesystem::path& folder)
{
    std::error_code ec;
    // A failure to create the folder is ignored here and shows up as failed saves.
    std::filesystem::create_directories(folder, ec);
    if (ctx.variant != parameters::Variant::ZRC)
        return Save_Variant_Screenshots(main, ctx, folder);
    // Throughout, save is written before "&& ok", so it still runs after an earlier failure.
    bool ok = save(&main, folder, "main_window");

    TFNew_Project* np = main.New_Project_Dialog();
    np->FormShow();
    np->show();
    // The project name is typed in before capturing, so the picture shows a filled-in field.
    np->findChild<QLineEdit*>("E_New_Proj")->setText("Plant A");
    ok = save(np, folder, "new_configuration") && ok;
    np->hide();

    TFOpenConf* oc = main.Open_Conf_Dialog();
    oc->FormShow();
    oc->show();
    ok = save(oc, folder, "open_configuration") && ok;
    oc->hide();

    TFAbout* about = main.About_Dialog();
    about->FormShow();
    about->show();
    ok = save(about, folder, "about") && ok;
    about->hide();

    TFSoftOptions* opt = main.Options_Dialog();
    opt->FormShow();
    opt->show();
    auto* tabs = opt->findChild<QTabWidget*>("PC_Options");
    ok = save(opt, folder, "options_language") && ok;
    tabs->setCurrentIndex(1);
    ok = save(opt, folder, "options_connection") && ok;
    tabs->setCurrentIndex(2);
    ok = save(opt, folder, "options_settings") && ok;
    // The EnOcean page is looked up by its widget name rather than by a fixed index.
    tabs->setCurrentIndex(tabs->indexOf(opt->findChild<QWidget*>("TS_Telegram_Source")));
    ok = save(opt, folder, "options_enocean") && ok;
    tabs->setCurrentIndex(0);
    opt->hide();

    TFParGen* pg = main.ParGen_Dialog();
    // Only this dialog's failure ends the whole run early, before any later picture.
    try {
        pg->FormShow();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fabrello: %s\n", e.what());
        return false;
    }
    pg->show();
    ok = save(pg, folder, "communication_parameters") && ok;
    // The lower panels, with the will and TLS rows shown.
    pg->findChild<QCheckBox*>("CB_MQTT_WillFlag")->setChecked(true);
    pg->findChild<QCheckBox*>("CB_TLS_Enable")->setChecked(true);
    pg->findChild<QCheckBox*>("CB_TLS_En_Client_Auth")->setChecked(true);
    // Settling before reading the bar's maximum lets the rows revealed by the checkboxes be laid
    // out, so the scroll really reaches the bottom.
    settle();
    auto* bar = pg->findChild<QScrollArea*>("CPG")->verticalScrollBar();
    bar->setValue(bar->maximum());
    ok = save(pg, folder, "communication_parameters_tls") && ok;
    // Is_Change is cleared before hiding, here and after each later capture of this dialog.
    pg->Is_Change = false;
    pg->hide();

    // The EnOcean editor and its dialogs, in English.
    ok = Save_EnOcean_Screenshots(main, folder) && ok;
    ok = Save_MQTT_Screenshots(main, folder) && ok;
    ok = Save_Family_Screenshots(main, folder, "") && ok;
    ok = Save_Listen_Screenshots(main, ctx, folder) && ok;

    // A certificate pasted into the server certificate field.
    pg->FormShow();
    pg->show();
    pg->findChild<QCheckBox*>("CB_TLS_Enable")->setChecked(true);
    pg->findChild<QCheckBox*>("CB_TLS_En_Server_Auth")->setChecked(true);
    auto* cert = pg->findChild<QPlainTextEdit*>("E_TLS_Server_Cert");
    cert->setPlainText(QString::fromLatin1(Sample_Certificate));
    cert->setFocus();
    settle();
    bar->setValue(bar->maximum());
    ok = save(pg, folder, "communication_parameters_certificate") && ok;
    pg->Is_Change = false;
    pg->hide();

    // The update dialog: the Ethernet layout the update step opens, and the
    // serial layout. Only shown: no update is started.
    TFBoot* boot = main.Boot_Dialog();
    // Form_Type is set before FormShow for each layout and is put back to Ethernet at the end.
    boot->Form_Type = TFBoot::FormType::Ethernet;
    boot->FormShow();
    boot->show();
    ok = save(boot, folder, "update_device") && ok;
    boot->hide();
    // The findings of the check before the update, as the update dialog's
    // link lists them.
    TFLint_Findings* findings = main.Lint_Findings_Dialog();
    findings->Prepare(commission::Lint_Folder(ctx.workspace().Project_Dir, main.Catalog(), std::time(nullptr)), false);
    findings->show();
    ok = save(findings, folder, "check_findings") && ok;
    findings->hide();
    boot->Form_Type = TFBoot::FormType::Serial;
    boot->FormShow();
    boot->show();
    ok = save(boot, folder, "update_device_serial") && ok;
    boot->hide();
    boot->Form_Type = TFBoot::FormType::Ethernet;

    // The main window and the communication dialog in German.
    std::string language = "Deutsch";
    // Loads the German messages into the shared table; the main window is re-captioned by
    // Change_Language, and the dialogs below by their FormShow.
    ctx.shell.messages.Load_Language(ctx.workspace().Language_Dirs(), language);
    main.Change_Language();
    ok = save(&main, folder, "main_window_de") && ok;
    pg->FormShow();
    pg->show();
    ok = save(pg, folder, "communication_parameters_de") && ok;
    pg->Is_Change = false;
    pg->hide();
    boot->FormShow();
    boot->show();
    ok = save(boot, folder, "update_device_de") && ok;
    boot->hide();
    // The findings listed above, re-captioned by the language change.
    findings->show();
    ok = save(findings, folder, "check_findings_de") && ok;
    findings->hide();
    ok = Save_Family_Screenshots(main, folder, "_de") && ok;
    return ok;
}

bool Save_Variant_Screenshots(TFFabrelloFirmWare& main, UiContext& ctx, const std::filesystem::path& folder)
{
    // The main window and the parameter panels of another family member.
    const char* suffix = "";
    // ZRC has a suffix too, although Save_Screenshots never sends ZRC here.
    switch (ctx.variant) {
    case parameters::Variant::ZRA: suffix = "_zra"; break;
    case parameters::Variant::ZRB: suffix = "_zrb"; break;
    case parameters::Variant::ZRC: suffix = "_zrc"; break;
    case parameters::Variant::ZRD: suffix = "_zrd"; break;
    case parameters::Variant::ZRE: suffix = "_zre"; break;
    }
    bool ok = save(&main, folder, (std::string("main_window") + suffix).c_str());
    TFParGen* pg = main.ParGen_Dialog();
    try {
        pg->FormShow();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fabrello: %s\n", e.what());
        return false;
    }
    pg->show();
    ok = save(pg, folder, (std::string("communication_parameters") + suffix).c_str()) && ok;
    // Only for ZRB, a second picture with the slave type's second entry chosen; if the combo box
    // is not found, the picture is still saved unchanged.
    if (ctx.variant == parameters::Variant::ZRB) {
        // The MS/TP rows, with the Ethernet panel they bring along.
        if (auto* type = pg->findChild<QComboBox*>("CB_BACnet_Slave_Type"))
            type->setCurrentIndex(1);
        ok = save(pg, folder, "communication_parameters_zrb_mstp") && ok;
    }
    pg->Is_Change = false;
    pg->hide();
    return ok;
}

bool Save_Family_Screenshots(TFFabrelloFirmWare& main, const std::filesystem::path& folder, const std::string& suffix)
{
    auto name = [&](const char* base) { return std::string(base) + suffix; };
    // The BACnet access tables with a few objects (shown only, never saved).
    TFBACnetSlaveSetAccess* d = main.BACnet_Dialog();
    d->FormShow();
    namespace col = bacnet::col;
    struct Sample {
        const char* type;
        const char* unit;
        const char* position;
        const char* bit;
        const char* length;
        const char* mnemonic;
    };
    const Sample readRows[] = {{"Analog Input", "62", "100", "", "2", "Room_Temperature"},
                               {"Analog Input", "29", "102", "", "1", "Room_Humidity"},
                               {"Binary Input", "95", "110", "0", "1", "Window_Contact"},
                               {"Multi State Input", "95", "111", "", "1", "Rocker_Switch"}};
    const Sample writeRows[] = {{"Analog Out", "98", "200", "", "4", "Valve_Position"},
                                {"Binary Out", "95", "204", "1", "1", "Relay_Light"}};
    // Fills only when row 1's type cell is blank, so existing rows are kept and the second call
    // (suffix "_de") adds nothing twice. Rows start at 1. cells[c - 1] assumes Data_Type is column
    // 1; for example, c = Data_Type takes s.type, and the sixth column gets "N".
    auto fill = [](TextGrid& grid, std::span<const Sample> rows) {
        if (!grid.isBlank(1, col::Data_Type))
            return;
        int r = 1;
        for (const Sample& s : rows) {
            const char* cells[] = {s.type, s.unit, s.position, s.bit, s.length, "N", s.mnemonic};
            for (int c = col::Data_Type; c < col::Count; ++c)
                grid.setCell(r, c, cells[c - 1]);
            ++r;
        }
    };
    fill(d->Editor.tables.read, readRows);
    fill(d->Editor.tables.write, writeRows);
    d->show();
    auto* tabs = d->findChild<QTabWidget*>("PC_BACnet");
    tabs->setCurrentIndex(0);
    bool ok = save(d, folder, name("bacnet_access_read").c_str());
    tabs->setCurrentIndex(1);
    ok = save(d, folder, name("bacnet_access_write").c_str()) && ok;
    tabs->setCurrentIndex(0);

    // The unit chooser as a double-click on the first row's unit opens it,
    // with "Temperature" chosen.
    TFBACnet_Eng_Unit* u = main.BACnet_Eng_Unit_Dialog();
    // The chooser's fields are filled before FormShow, and the label's text is set by hand.
    u->findChild<QLineEdit*>("E_Selected_EU")->setText("62");
    u->findChild<QLabel*>("Label5")->setText(QString::fromUtf8("-> degrees-Celsius"));
    u->findChild<QComboBox*>("CB_Select_Type")->setCurrentIndex(16);
    u->FormShow();
    u->show();
    ok = save(u, folder, name("bacnet_engineering_unit").c_str()) && ok;
    u->hide();
    d->hide();

    // The GSDML file name with a user part.
    TFProfinetFileName* pn = main.Profinet_File_Name_Dialog();
    // The user part is typed in before FormShow.
    pn->findChild<QLineEdit*>("E_XML_User")->setText("Line1");
    pn->FormShow();
    pn->show();
    ok = save(pn, folder, name("profinet_file_name").c_str()) && ok;
    pn->hide();
    return ok;
}

bool Save_EnOcean_Screenshots(TFFabrelloFirmWare& main, const std::filesystem::path& folder)
{
    // The editor with the demo's second device and its first variable chosen.
    TFEnOcean_SetAccess2* ed = main.EnOcean_Dialog();
    ed->FormShow();
    ed->show();
    auto* list = ed->findChild<QListWidget*>("LB_ID_Devices_List");
    // The second device is chosen only if there is one; otherwise the list keeps its current row.
    if (list->count() > 1)
        list->setCurrentRow(1);
    auto* tree = ed->findChild<QTreeWidget*>("TW_UniSmart_EEP");
    // Chooses the first child of the first child of the top item, and only if both levels exist.
    if (QTreeWidgetItem* root = tree->topLevelItem(0); root && root->childCount() > 0
                                                         && root->child(0)->childCount() > 0)
        tree->setCurrentItem(root->child(0)->child(0));
    bool ok = save(ed, folder, "enocean_access");

    // The device dialog as Modify shows the chosen device, with every
    // security field shown.
    TFEnOcean_Device* dev = main.EnOcean_Device_Dialog();
    // A separate form is filled from the selected device, if any, and its security fields are then
    // overwritten so every one of them is shown.
    enocean::EnOceanDeviceForm deviceForm;
    if (ed->Editor().Is_Device_Selected())
        deviceForm.Prepare_Modify(*ed->Editor().DevList[size_t(ed->Editor().Selected_Device)]);
    deviceForm.SecType = 2;
    deviceForm.Key = "00112233445566778899AABBCCDDEEFF";
    deviceForm.Key.resize(16);
    deviceForm.RollCode = "0000A5";
    deviceForm.RollCodeAlg = 2;
    deviceForm.CMACAlg = 1;
    dev->Form() = deviceForm;
    dev->FormShow();
    dev->show();
    ok = save(dev, folder, "enocean_device") && ok;
    dev->hide();

    // The variable dialog as Modify shows the chosen variable.
    TFEnOcean_Variable* var = main.EnOcean_Variable_Dialog();
    // 'form' refers to the editor's own Variable_Form, so what is set here stays in the editor.
    // Find_Selected_EEP_Var fills Ind_EEP and Ind_Var; when one is negative or no device is
    // selected, the dialog gets the form unchanged.
    enocean::EnOceanVariableForm& form = ed->Editor().Variable_Form;
    ed->Editor().Find_Selected_EEP_Var();
    const auto* device = ed->Editor().Is_Device_Selected()
                             ? ed->Editor().DevList[size_t(ed->Editor().Selected_Device)].get()
                             : nullptr;
    if (device && ed->Editor().Ind_EEP >= 0 && ed->Editor().Ind_Var >= 0) {
        const auto& eep = *device->UnidirectionalList[size_t(ed->Editor().Ind_EEP)];
        form.Device = device;
        form.Mode = 0;
        form.ShowData_Uni_Add_Var(&eep, eep.VariableList[size_t(ed->Editor().Ind_Var)].get());
        form.FormShow();
        // The position is set after the form's FormShow.
        form.Position = "22";
    }
    var->Set_Form(form);
    var->FormShow();
    var->show();
    ok = save(var, folder, "enocean_variable") && ok;
    var->hide();
    ed->hide();
    return ok;
}

bool Save_MQTT_Screenshots(TFFabrelloFirmWare& main, const std::filesystem::path& folder)
{
    // Both pages of the topic tables with the demo's rows.
    TFMQTT_Set_Topic* d = main.MQTT_Set_Topic_Dialog();
    d->FormShow();
    d->show();
    bool ok = save(d, folder, "mqtt_publish");
    auto* tabs = d->findChild<QTabWidget*>("PC_MQTT");
    tabs->setCurrentIndex(1);
    ok = save(d, folder, "mqtt_subscribe") && ok;
    tabs->setCurrentIndex(0);

    // The template editor on the first publish row's template, written on two lines.
    TFTopicTemplate* t = main.Topic_Template_Dialog();
    // Set as a topic template before the text is given; the CRLF in the text puts it on two lines.
    t->TopicTemplate = true;
    t->Set_Text("{\"raw\":$VALUE$,\r\n \"unit\":\"C\"}");
    t->FormShow();
    t->show();
    ok = save(t, folder, "topic_template") && ok;
    t->hide();
    d->hide();
    return ok;
}

bool Save_Listen_Screenshots(TFFabrelloFirmWare& main, UiContext& ctx, const std::filesystem::path& folder)
{
    // The telegram source becomes a replay file for the pictures; the user's
    // choice comes back afterwards.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "fabrello: no temporary folder for the replay file\n");
        return false;
    }
    const std::filesystem::path replay = std::filesystem::path(dir.path().toStdString()) / "heard.txt";
    shell::AppSettings& settings = ctx.settings();
    const shell::AppSettings kept = settings;
    settings.telegram_source = "replay";
    settings.replay_file = replay.string();

    TFEnOcean_SetAccess2* ed = main.EnOcean_Dialog();
    ed->FormShow();
    ed->show();
    bool ok = true;

    // The monitor after the demo office's telegrams.
    Write_File_Atomic(replay, Demo_Office_Replay);
    ed->findChild<QPushButton*>("Btn_Monitor")->click();
    TFTelegram_Monitor& monitor = ed->Listening().Monitor();
    if (!waitFor([&] { return monitor.Log().Size() >= 5; }))
        std::fprintf(stderr, "fabrello: the monitor heard %zu of 5 telegrams\n", monitor.Log().Size());
    monitor.Refresh();
    ok = save(&monitor, folder, "telegram_monitor") && ok;
    monitor.reject();

    // Learning: an unknown rocker switch, and the EEPs that fit it.
    esp3::Erp1Parts rocker; // a rocker switch nobody has taught in yet
    // A rocker telegram is built from its parts and turned into a replay line by Erp1_Frame and
    // Replay_Line.
    rocker.Rorg = 0xF6;
    rocker.Data = {0x30};
    rocker.Sender = 0xFE0A0B0C;
    rocker.Status = 0x30;
    rocker.Dbm = -63;
    // The demo's temperature sensor a minute later keeps the source open
    // while the chooser is shown.
    Write_File_Atomic(replay, esp3::Replay_Line(esp3::Erp1_Frame(rocker)) + "\n"
                                  + "60000ms 55000A0701EBA5000055080182B1C40001FFFFFFFF2D0017\n");
    TFLearn_Eep& chooser = ed->Listening().Chooser();
    bool shown = false;
    // The learn click opens the chooser. A 50 ms timer captures it as soon as it is visible,
    // whatever loop is running at that moment, then rejects it; 'shown' stops a second capture and
    // ends the wait.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!chooser.isVisible() || shown)
            return;
        shown = true;
        ok = save(&chooser, folder, "learn_eep") && ok;
        chooser.reject();
    });
    poll.start(50);
    ed->findChild<QPushButton*>("Btn_Learn")->click();
    if (!waitFor([&] { return shown; })) {
        std::fprintf(stderr, "fabrello: the EEP chooser of learning did not open\n");
        ok = false;
    }
    poll.stop();
    ed->findChild<QPushButton*>("Btn_Learn")->click(); // stops learning

    // The preview of a device list imported from a CSV file.
    TFCsv_Import preview(ctx, ed);
    const enocean::DeviceImport import =
        enocean::Import_Devices_Csv(deliveryList(ed->Editor().DevList), ed->Editor().DevList, main.Catalog(),
                                    ctx.messages());
    // Queued before Execute, so it fires once events run inside Execute; it saves the preview and
    // rejects it so Execute returns.
    QTimer::singleShot(0, &preview, [&] {
        ok = save(&preview, folder, "csv_import") && ok;
        preview.reject();
    });
    preview.Execute(import.Preview, shell::csv_msg::Title_Devices);

    ed->reject();
    // Puts back the user's telegram source and replay file.
    settings = kept;
    return ok;
}

} // namespace fabrello::ui
