// The options dialog: the check-box rule, the manual version check, the
// language page (paging, flags, the change of language) and what OK and Cancel
// keep.
#include "UiTestSupport.h"
#include "ui/WindowRules.h"

#include "shell/ProductIdentity.h"
#include "ui/TFEnOcean_Variable.h"
#include "ui/TFNew_Project.h"
#include "ui/TFParGen.h"
#include "ui/TFSoftOptions.h"
#include "ui/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QAbstractButton>

using namespace fabrello;
using namespace fabrello::test;

namespace {

// Looks up the label with object name `name` under `parent` and returns its text; the tests use it
// for the page counter and the language slot names.
QString text(QObject* parent, const char* name)
{
    return parent->findChild<QLabel*>(name)->text();
}

// Emits `clicked` on the label of language slot k (1 to 6 on the current page), which acts like a
// user click without needing the label's position on screen.
void clickSlot(QObject* dialog, int k)
{
    Q_EMIT static_cast<ui::ClickLabel*>(
        dialog->findChild<QLabel*>(QString("L_L%1").arg(k)))->clicked();
}

// The German text of one index as the shipped file has it.
std::string german(int index)
{
    // A fresh table is loaded on each call straight from the source resources, so the expected
    // text never depends on what the running program has loaded; index is the STR number in the
    // file.
    shell::MessageTable t;
    std::string language = "Deutsch";
    t.Load_Language(std::filesystem::path(FABRELLO_SOURCE_DIR) / "resources/LANGUAGE", language);
    return t[index];
}

} // namespace

// Each slot builds its own UiFixture, so settings, prompter answers and counters such as
// versionChecks start fresh for every test.
class OptionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkBoxRuleAndOk()
    {
        UiFixture f;
        // Starts with both internet and update ticked, so the later checks show exactly what
        // unticking CB_En_Con changes.
        Write_Settings(f.dir(), "", "English", true, true);
        auto& w = f.Start();
        auto* d = w.Options_Dialog();
        d->FormShow();
        d->show();
        auto* con = d->findChild<QCheckBox*>("CB_En_Con");
        auto* upd = d->findChild<QCheckBox*>("CB_Update");
        auto* check = d->findChild<QPushButton*>("Btn_Check_Update");
        // The dialog opens on the language tab, not on the tab holding the update controls.
        QCOMPARE(d->findChild<QTabWidget*>("PC_Options")->currentWidget()->objectName(), QString("TS_Language"));
        QVERIFY(upd->isEnabled() && check->isEnabled());

        // Clicks at x 5, near the left edge of the box, instead of at its centre.
        QTest::mouseClick(con, Qt::LeftButton, {}, QPoint(5, con->height() / 2));
        QVERIFY(!con->isChecked());
        QVERIFY(!upd->isEnabled());
        QVERIFY(upd->isChecked()); // a disabled box keeps its tick
        QVERIFY(!check->isEnabled());

        // OK stores internet off but leaves enable_update true, because disabling CB_Update did
        // not untick it.
        Click(d, "Btn_OK");
        QVERIFY(!d->isVisible());
        QVERIFY(!f.shell.settings.enable_internet);
        QVERIFY(f.shell.settings.enable_update);

        // Ticking internet again but not update: the check button stays off.
        d->FormShow();
        // FormShow reloads the boxes from the saved settings, so the state from before OK comes
        // back.
        QVERIFY(!con->isChecked() && upd->isChecked() && !upd->isEnabled());
        con->click();
        QVERIFY(upd->isEnabled() && check->isEnabled());
        // With internet on but update unticked, the check button turns off; it needs both boxes
        // ticked.
        upd->click();
        QVERIFY(!check->isEnabled());
        d->hide();
    }

    void manualVersionCheck()
    {
        UiFixture f;
        auto& w = f.Start();
        auto* d = w.Options_Dialog();
        d->FormShow();
        d->show();
        auto* link = d->findChild<QLabel*>("LL_Check_Update");
        QVERIFY(!link->isVisible());

        // The fixture's version check answers from newerVersion, so one test can cover both
        // results.
        f.newerVersion = false;
        d->Btn_Check_UpdateClick();
        // The result label sits on tab index 1, and isVisible only holds while that tab is shown.
        d->findChild<QTabWidget*>("PC_Options")->setCurrentIndex(1);
        QVERIFY(link->isVisible());
        QCOMPARE(link->text(), QString("No Update Available"));

        f.newerVersion = true;
        d->Btn_Check_UpdateClick();
        QVERIFY(link->text().contains("New Version Available. Click Here for more Details"));
        QVERIFY(link->text().contains(QString::fromStdString(std::string(shell::ProductIdentity::Download_Page))));
        // The test gives "x" as the link but expects the download page to be opened, so the opened
        // page is checked against ProductIdentity::Download_Page, not the argument.
        Q_EMIT link->linkActivated("x");
        QCOMPARE(f.opened, std::vector<std::string>{std::string(shell::ProductIdentity::Download_Page)});
        // Two clicks give two checks, so neither the start nor the first FormShow ran a check.
        QCOMPARE(f.versionChecks, 2);

        // Each showing hides the result again.
        d->FormShow();
        QVERIFY(!link->isVisible());
        d->hide();
    }

    void languagePagesAndFlags()
    {
        UiFixture f(false);
        const auto lang = f.dir() / "LANGUAGE";
        std::filesystem::create_directories(lang);
        // Seven files with six slots per page give two pages; the lower-case "beta" checks that
        // sorting ignores case.
        for (const char* n : {"Alpha", "beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"})
            Write_All(lang / (std::string(n) + ".lng"), "STR 12 = Info\n");
        const auto flags = std::filesystem::path(FABRELLO_SOURCE_DIR) / "resources/LANGUAGE";
        // Only Alpha gets a bitmap next to its language file, and there is no DefaultFlag.bmp yet.
        std::filesystem::copy_file(flags / "Deutsch.bmp", lang / "Alpha.bmp");
        auto& w = f.Start();
        auto* d = w.Options_Dialog();
        d->FormShow();
        d->show();
        // Seven names over six slots: page 1 holds six, page 2 holds one, so "Page 1 / 2".
        QCOMPARE(text(d, "L_Page_Lang"), QString("Page 1 / 2"));
        QVERIFY(!d->findChild<QPushButton*>("Btn_Prev")->isVisible());
        QVERIFY(d->findChild<QPushButton*>("Btn_Next")->isVisible());
        // Sorted ignoring case: Alpha beta Delta Epsilon Eta Gamma | Zeta
        const QStringList page1{"Alpha", "beta", "Delta", "Epsilon", "Eta", "Gamma"};
        for (int k = 1; k <= 6; ++k) {
            QCOMPARE(text(d, QString("L_L%1").arg(k).toLatin1()), page1[k - 1]);
            QVERIFY(d->findChild<QLabel*>(QString("L_L%1").arg(k))->isVisible());
        }
        // Alpha has its flag; the others have none and no default flag: picture hidden, name kept.
        QVERIFY(d->findChild<QLabel*>("I_L1")->isVisible());
        QVERIFY(!d->findChild<QLabel*>("I_L2")->isVisible());

        // Page 2 holds only Zeta, so slots 2 to 6 are hidden rather than left blank.
        Click(d, "Btn_Next");
        QCOMPARE(text(d, "L_Page_Lang"), QString("Page 2 / 2"));
        QVERIFY(d->findChild<QPushButton*>("Btn_Prev")->isVisible());
        QVERIFY(!d->findChild<QPushButton*>("Btn_Next")->isVisible());
        QCOMPARE(text(d, "L_L1"), QString("Zeta"));
        for (int k = 2; k <= 6; ++k)
            QVERIFY(!d->findChild<QLabel*>(QString("L_L%1").arg(k))->isVisible());

        // With a default flag every slot shows a picture.
        std::filesystem::copy_file(flags / "DefaultFlag.bmp", lang / "DefaultFlag.bmp");
        // FormShow rereads the folder and goes back to page 1; with DefaultFlag.bmp present,
        // Beta's slot now shows a picture.
        d->FormShow();
        QCOMPARE(text(d, "L_Page_Lang"), QString("Page 1 / 2"));
        QVERIFY(d->findChild<QLabel*>("I_L2")->isVisible());

        // No language files at all: page 1 of 0, no slot.
        for (const auto& e : std::filesystem::directory_iterator(lang))
            std::filesystem::remove(e.path());
        d->FormShow();
        // With no language files the page count is 0, but the current page still reads 1.
        QCOMPARE(text(d, "L_Page_Lang"), QString("Page 1 / 0"));
        QVERIFY(!d->findChild<QLabel*>("L_L1")->isVisible());
        d->hide();
    }

    void changingTheLanguageThenCancel()
    {
        UiFixture f;
        auto& w = f.Start();
        auto* d = w.Options_Dialog();
        d->FormShow();
        d->show();
        // In the shipped language folder, Deutsch sorts into the first slot.
        QCOMPARE(text(d, "L_L1"), QString("Deutsch"));
        // Stored before the change, to show later that this title is not translated.
        const QString panelTitle = w.ParGen_Dialog()->findChild<QAbstractButton*>("CP_MQTT_Title")->text();

        // No: nothing changes.
        f.prompter.answers = {Answer::No};
        // Answering No leaves the main window text in English.
        clickSlot(d, 1);
        QCOMPARE(f.prompter.texts(),
                 std::vector<std::string>{"Do you want to change the Language from English to Deutsch?"});
        QCOMPARE(f.prompter.shown[0].kind, BoxKind::Confirmation);
        QCOMPARE(f.prompter.shown[0].buttons, BoxButtons::YesNo);
        QCOMPARE(ui::Plain_Text(w.findChild<QPushButton*>("Btn_New")->text()), QString("New Configuration"));

        // Yes: every window shows the new texts at once.
        f.prompter.answers = {Answer::Yes};
        clickSlot(d, 1);
        // Btn_New's German text is string 15 of the file, compared after ui::Plain_Text.
        QCOMPARE(ui::Plain_Text(w.findChild<QPushButton*>("Btn_New")->text()).toStdString(), german(15));
        QCOMPARE(w.findChild<QLabel*>("L_Name_Conf")->text().toStdString(), german(9));
        QCOMPARE(w.New_Project_Dialog()->windowTitle().toStdString(), german(100));
        QCOMPARE(w.ParGen_Dialog()->windowTitle().toStdString(), german(400));
        QCOMPARE(w.ParGen_Dialog()->findChild<QLabel*>("L_MQTT_Server")->text().toStdString(), german(439));
        QCOMPARE(d->windowTitle().toStdString(), german(300));
        // The selected-language label is string 304 followed by the language name.
        QCOMPARE(text(d, "L_Sel_Lang").toStdString(), german(304) + "Deutsch");
        // The page counter is built from strings 305 and 306 around the numbers; the shipped
        // languages fit on one page, so both numbers are 1.
        QCOMPARE(text(d, "L_Page_Lang").toStdString(), german(305) + "1" + german(306) + "1");
        // The numbered panel titles keep the language of the start.
        QCOMPARE(w.ParGen_Dialog()->findChild<QAbstractButton*>("CP_MQTT_Title")->text(), panelTitle);
        // So do the EnOcean device and variable dialogs, even when they are
        // first opened after the change.
        QCOMPARE(w.EnOcean_Variable_Dialog()->findChild<QLabel*>("L_Var_BitStart")->text(), QString("Bit Start"));
        // The window caption is never translated.
        QCOMPARE(w.windowTitle(), QString("Corvane - Configurator REVOR - EnOcean / MQTT "));

        // Cancel keeps the texts but not the setting.
        Click(d, "Btn_Cancel");
        // Cancel restores the stored language setting, while the German texts already applied stay
        // on screen.
        QCOMPARE(f.shell.settings.language, std::string("English"));
        QCOMPARE(ui::Plain_Text(w.findChild<QPushButton*>("Btn_New")->text()).toStdString(), german(15));
        // Nothing is written to Fabrello.xml until the main window closes; then the restored
        // English is saved.
        QVERIFY(!std::filesystem::exists(f.dir() / "Fabrello.xml"));
        w.close();
        QVERIFY(Read_All(f.dir() / "Fabrello.xml").find("<language>English</language>") != std::string::npos);
    }

    void changingTheLanguageThenOk()
    {
        UiFixture f;
        auto& w = f.Start();
        f.prompter.answers = {Answer::Yes};
        // Btn_Opz opens the dialog modally, so the clicks must run from the callback; the test
        // expects slot 3 to be Italiano.
        On_Next_Modal([](QDialog* d) {
            Q_EMIT static_cast<ui::ClickLabel*>(d->findChild<QLabel*>("L_L3"))->clicked();
            Click(d, "Btn_OK");
        });
        Click(&w, "Btn_Opz");
        QCOMPARE(f.shell.settings.language, std::string("Italiano"));
        // After OK the file already holds the new language, without closing the window.
        QVERIFY(Read_All(f.dir() / "Fabrello.xml").find("<language>Italiano</language>") != std::string::npos);
    }

    void missingLanguageFallsBackToEnglish()
    {
        UiFixture f;
        // No file exists for this language, so the program falls back to English and saves that on
        // close.
        Write_Settings(f.dir(), "", "Klingon");
        auto& w = f.Start();
        QCOMPARE(ui::Plain_Text(w.findChild<QPushButton*>("Btn_New")->text()), QString("New Configuration"));
        QCOMPARE(f.shell.settings.language, std::string("English"));
        w.close();
        QVERIFY(Read_All(f.dir() / "Fabrello.xml").find("<language>English</language>") != std::string::npos);
    }

    void textsANewLanguageLacksShowInEnglish()
    {
        UiFixture f(false);
        std::filesystem::create_directories(f.dir() / "LANGUAGE");
        // B has no string 16, so it shows whether the text left over from A stays after the
        // switch.
        Write_All(f.dir() / "LANGUAGE" / "A.lng", "STR 15 = A-New\nSTR 16 = A-Open\n");
        Write_All(f.dir() / "LANGUAGE" / "B.lng", "STR 15 = B-New\n");
        Write_Settings(f.dir(), "", "A");
        auto& w = f.Start();
        QCOMPARE(ui::Plain_Text(w.findChild<QPushButton*>("Btn_Open")->text()), QString("A-Open"));
        auto* d = w.Options_Dialog();
        d->FormShow();
        d->show();
        f.prompter.answers = {Answer::Yes};
        // Slot 2 is B, because A sorts first.
        clickSlot(d, 2);
        QCOMPARE(ui::Plain_Text(w.findChild<QPushButton*>("Btn_New")->text()), QString("B-New"));
        // Since B lacks string 16, Btn_Open falls back to the English text rather than keeping
        // A-Open.
        QCOMPARE(ui::Plain_Text(w.findChild<QPushButton*>("Btn_Open")->text()), QString("Open Configuration"));
        d->hide();
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test.
QTEST_MAIN(OptionsTest)
#include "OptionsTest.moc"
