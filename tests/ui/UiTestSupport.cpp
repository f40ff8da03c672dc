#include "UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace fabrello::test {

UiFixture::UiFixture(bool withLanguages)
    : ctx{shell, prompter, files,
          [this](const std::string& a) { opened.push_back(a); },
          [this] {
              ++versionChecks;
              return newerVersion;
          }}
{
    if (withLanguages) {
        std::filesystem::create_directories(dir() / "LANGUAGE");
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(FABRELLO_SOURCE_DIR) / "resources/LANGUAGE"))
            std::filesystem::copy_file(e.path(), dir() / "LANGUAGE" / e.path().filename());
    }
}

UiFixture::~UiFixture()
{
    if (m_main) {
        // Leave no modal loop or window behind for the next test.
        m_main->hide();
        m_main.reset();
    }
}

ui::TFFabrelloFirmWare& UiFixture::Start()
{
    m_main = std::make_unique<ui::TFFabrelloFirmWare>(ctx, dir());
    m_main->Create_Dialogs();
    m_main->show();
    return *m_main;
}

void On_Next_Modal(std::function<void(QDialog*)> action)
{
    QTimer::singleShot(0, [action] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) {
            qWarning("no modal dialog appeared");
            return;
        }
        action(d);
        // A failed check inside the action must not leave the test waiting.
        if (d->isVisible())
            d->done(QDialog::Rejected);
    });
}

void Click(QObject* parent, const char* name)
{
    auto* b = parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!b)
        qFatal("no button %s", name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void Write_Settings(const std::filesystem::path& programDir, const std::string& project,
                    const std::string& language, bool internet, bool update)
{
    Write_All(programDir / "Fabrello.xml",
              "<Conf_Settings><lastproj><projectname>" + project
                  + "</projectname></lastproj><lastlang><language>" + language
                  + "</language></lastlang><lastinternet><enable_internet>" + (internet ? "1" : "0")
                  + "</enable_internet><enable_update>" + (update ? "1" : "0")
                  + "</enable_update></lastinternet></Conf_Settings>");
}

} // namespace fabrello::test
