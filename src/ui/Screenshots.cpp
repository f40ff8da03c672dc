#include "ui/Screenshots.h"

#include "ui/TFAbout.h"
#include "ui/TFFabrelloFirmWare.h"
#include "ui/TFNew_Project.h"
#include "ui/TFOpenConf.h"
#include "ui/TFParGen.h"
#include "ui/TFSoftOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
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

} // namespace

bool Save_Screenshots(TFFabrelloFirmWare& main, const std::filesystem::path& folder)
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
    return ok;
}

} // namespace fabrello::ui
