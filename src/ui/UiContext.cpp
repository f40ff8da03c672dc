/*
 * Builds the real implementations of UiContext's two outlets: QDesktopServices for addresses and
 * update::Check_Version for the version check.
 */
#include "ui/UiContext.h"

#include "update/VersionCheck.h"

#include <QDesktopServices>
#include <QUrl>

namespace fabrello::ui {

std::function<void(const std::string&)> System_Open_Url()
{
    return [](const std::string& address) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
    };
}

std::function<bool()> Service_Version_Check()
{
    return [] { return update::Check_Version(); };
}

} // namespace fabrello::ui
