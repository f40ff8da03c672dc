#include "ui/Screenshots.h"

#include "ui/TFAbout.h"
#include "ui/TFFabrelloFirmWare.h"
#include "ui/TFNew_Project.h"
#include "ui/TFOpenConf.h"
#include "ui/TFParGen.h"
#include "ui/TFSoftOptions.h"
#include "ui/UiContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QThread>

#include <cstdio>

namespace fabrello::ui {
namespace {

void settle()
{
    // Let the window system map and paint the window.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(40);
    }
}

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

} // namespace

bool Save_Screenshots(TFFabrelloFirmWare& main, UiContext& ctx, const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = save(&main, folder, "main_window");

    TFNew_Project* np = main.New_Project_Dialog();
    np->FormShow();
    np->show();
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
    opt->hide();

    TFParGen* pg = main.ParGen_Dialog();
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
    settle();
    auto* bar = pg->findChild<QScrollArea*>("CPG")->verticalScrollBar();
    bar->setValue(bar->maximum());
    ok = save(pg, folder, "communication_parameters_tls") && ok;
    pg->Is_Change = false;
    pg->hide();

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

    // The main window and the communication dialog in German.
    std::string language = "Deutsch";
    ctx.shell.messages.Load_Language(ctx.workspace().Language_Dir, language);
    main.Change_Language();
    ok = save(&main, folder, "main_window_de") && ok;
    pg->FormShow();
    pg->show();
    ok = save(pg, folder, "communication_parameters_de") && ok;
    pg->Is_Change = false;
    pg->hide();
    return ok;
}

} // namespace fabrello::ui
