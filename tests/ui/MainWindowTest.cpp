// The main window: start-up in an empty or prepared program folder, the
// no-configuration rule, creating and opening configurations, the settings
// written at close, the version-check timer and the links.
#include "UiTestSupport.h"
#include "ui/WindowRules.h"

#include "shell/Configurations.h"
#include "shell/ProductIdentity.h"
#include "ui/TFNew_Project.h"
#include "ui/TFOpenConf.h"
#include "ui/TFParGen.h"
#include "ui/Widgets.h"
#include "updater/ExitStatus.h"
#include "updater/UpdateResult.h"

#include <QAbstractButton>
#include <QApplication>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>

using namespace fabrello;
using namespace fabrello::test;

// Each slot starts a fresh UiFixture, drives the main window by clicks and modal handlers, and
// checks labels, message boxes, the settings file and the version timer.
class MainWindowTest : public QObject {
    Q_OBJECT

    static QString text(QObject* parent, const char* name)
    {
        // Returns the text of the QLabel named 'name' below parent.
        return parent->findChild<QLabel*>(name)->text();
    }

private Q_SLOTS:
    void firstStartInAnEmptyFolder()
    {
        // The fixture is built with false, and Start is then expected to have made the four
        // folders checked next.
        UiFixture f(false);
        auto& w = f.Start();
        for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE", "CAT_EnOcean"})
            QVERIFY2(std::filesystem::is_directory(f.dir() / folder), folder);
        QCOMPARE(w.windowTitle(), QString("Corvane - Configurator REVOR - EnOcean / MQTT "));
        QCOMPARE(text(&w, "L_SW_Code"), QString("REVOR"));
        QCOMPARE(text(&w, "L_SW_Desc"), QString("EnOcean / MQTT - Converter"));
        QCOMPARE(text(&w, "L_Name_Conf"), QString("None Configuration Opened "));
        QCOMPARE(text(&w, "L_Name_Conf_L2"), QString("Use Step1 to open or create new configuration"));
        // The timer carries its one-minute interval but is not running, since both internet flags
        // are off.
        QVERIFY(!w.Timer_Update()->isActive());
        QCOMPARE(w.Timer_Update()->interval(), 60000);

        // Without a configuration every step after the first answers with message 18.
        for (const char* step : {"Btn_Prm_Gen", "Btn_EnOcean_Access", "Btn_MQTT_Set_Topic", "Btn_CreateBin"}) {
            // Cleared for each step, so each click must give exactly one error box with only an OK
            // button.
            f.prompter.shown.clear();
            Click(&w, step);
            QCOMPARE(f.prompter.shown.size(), size_t(1));
            QCOMPARE(f.prompter.shown[0].kind, BoxKind::Error);
            QCOMPARE(f.prompter.shown[0].buttons, BoxButtons::Ok);
            QCOMPARE(f.prompter.shown[0].text, std::string("Error! Project not Valid"));
        }

        // Closing writes the settings with an empty configuration and all flags off.
        f.prompter.shown.clear();
        // Closing shows no box, hides the window, and writes the settings file compared below.
        Click(&w, "Btn_Close");
        QVERIFY(!w.isVisible());
        QVERIFY(f.prompter.shown.empty());
        // The file is compared whole: an empty project name, the default IP address, English, and
        // all four flags at 0.
        QCOMPARE(QString::fromStdString(Read_All(f.dir() / "Fabrello.xml")),
                 QString("<Conf_Settings><lastproj><projectname/></lastproj><lastipadd>"
                             "<ipaddress>192.168.2.205</ipaddress></lastipadd><lastlang><language>English"
                             "</language></lastlang><lastinternet><enable_internet>0</enable_internet>"
                             "<enable_update>0</enable_update><enable_jump_field_tables>0"
                             "</enable_jump_field_tables><Double_Click_Auto_Size>0</Double_Click_Auto_Size>"
                             "</lastinternet></Conf_Settings>"));
    }

    void layoutOfThisBuild()
    {
        UiFixture f;
        auto& w = f.Start();
        // The window size and the position of every listed control are fixed, and each listed
        // control must be visible.
        QCOMPARE(w.size(), QSize(694, 288 + 152));
        struct Pos { const char* name; int left, top; };
        for (const Pos& p : {Pos{"L_SW_Code", 16, 8}, Pos{"L_SW_Desc", 16, 42}, Pos{"Shape2", 80, 70},
                             Pos{"L_Begin", 16, 84}, Pos{"Btn_Info", 516, 8}, Pos{"Btn_Opz", 574, 8},
                             Pos{"Btn_Close", 632, 8}, Pos{"Btn_New", 80, 112}, Pos{"Btn_Open", 258, 112},
                             Pos{"Btn_Prm_Gen", 80, 156}, Pos{"Btn_EnOcean_Access", 80, 200},
                             Pos{"Btn_MQTT_Set_Topic", 80, 244}, Pos{"Btn_CreateBin", 80, 288},
                             Pos{"L_Step_1", 16, 128}, Pos{"L_Step_5", 16, 304}, Pos{"L_Corvane", 565, 304},
                             Pos{"Shape1", 10, 339}}) {
            QWidget* c = w.findChild<QWidget*>(p.name);
            QVERIFY2(c, p.name);
            QCOMPARE(c->pos(), QPoint(p.left, p.top));
            QVERIFY2(c->isVisible(), p.name);
        }
        // Shape1 is a line one pixel high and 674 wide.
        QCOMPARE(w.findChild<QWidget*>("Shape1")->size(), QSize(674, 1));
        // These controls exist but stay hidden.
        for (const char* hidden : {"L_Step_6", "L_Step_7", "L_Step_8", "Btn_PROFINET_XML", "Btn_BACnet_SetAccess",
                                   "Btn_BACnet_EDE_File", "Btn_PROFIBUS_GSD", "LL_Update"}) {
            QWidget* c = w.findChild<QWidget*>(hidden);
            QVERIFY2(c, hidden);
            QVERIFY2(!c->isVisible(), hidden);
        }
        // The step button's text passed through ui::Plain_Text must read "Set Communication".
        QCOMPARE(ui::Plain_Text(w.findChild<QPushButton*>("Btn_Prm_Gen")->text()), QString("Set Communication"));
        QCOMPARE(w.findChild<QPushButton*>("Btn_Opz")->toolTip(), QString("Options"));
    }

    void rememberedConfiguration()
    {
        {
            UiFixture f;
            // With the folder present and the settings naming it, Demo is active right after
            // start.
            std::filesystem::create_directories(f.projects() / "Demo");
            Write_Settings(f.dir(), "Demo");
            auto& w = f.Start();
            QCOMPARE(text(&w, "L_Name_Conf"), QString("Opened Configuration of the Converter : "));
            QCOMPARE(text(&w, "L_Name_Conf_L2"), QString("Demo"));
        }
        {
            // Its folder is gone: nothing is active, yet the name is written back.
            UiFixture f;
            Write_Settings(f.dir(), "Gone");
            auto& w = f.Start();
            QCOMPARE(text(&w, "L_Name_Conf"), QString("None Configuration Opened "));
            // The step answers with the no-configuration error.
            Click(&w, "Btn_Prm_Gen");
            QCOMPARE(f.prompter.texts(), std::vector<std::string>{"Error! Project not Valid"});
            // The settings written at close still hold the remembered name.
            w.close();
            QVERIFY(Read_All(f.dir() / "Fabrello.xml").find("<projectname>Gone</projectname>")
                    != std::string::npos);
        }
    }

    void stepsWithAConfigurationOpenTheirDialogs()
    {
        UiFixture f;
        std::filesystem::create_directories(f.projects() / "Demo");
        Write_Settings(f.dir(), "Demo");
        auto& w = f.Start();
        // No dialog exists before it is first needed; each step creates its
        // own when it opens it, and only that one.
        QVERIFY(w.findChildren<QDialog*>().isEmpty());
        // Every step opens its dialog.
        struct Step { const char* button; const char* dialog; };
        for (const Step& step : {Step{"Btn_Prm_Gen", "TFParGen"}, Step{"Btn_EnOcean_Access", "TFEnOcean_SetAccess2"},
                                 Step{"Btn_MQTT_Set_Topic", "TFMQTT_Set_Topic"}, Step{"Btn_CreateBin", "TFBoot"}}) {
            QString seen;
            // The handler records the dialog's name and rejects it, so Click returns.
            On_Next_Modal([&](QDialog* d) {
                seen = d->objectName();
                d->reject();
            });
            // The dialog count before the click must grow, and exactly one dialog with the step's
            // name must exist afterwards.
            const qsizetype before = w.findChildren<QDialog*>().size();
            Click(&w, step.button);
            QCOMPARE(seen, QString(step.dialog));
            QVERIFY(w.findChildren<QDialog*>().size() > before);
            QCOMPARE(w.findChildren<QDialog*>(QString(step.dialog)).size(), qsizetype(1));
        }
        // Opening a step again uses the same dialog.
        On_Next_Modal([](QDialog* d) { d->reject(); });
        Click(&w, "Btn_Prm_Gen");
        // Still one TFParGen after the second opening.
        QCOMPARE(w.findChildren<QDialog*>("TFParGen").size(), qsizetype(1));
    }

    void newConfiguration()
    {
        UiFixture f;
        auto& w = f.Start();
        // "Old" exists so that it can be refused as a name already taken.
        std::filesystem::create_directories(f.projects() / "Old");

        // Empty name, then an existing one: the dialog stays open with the name.
        bool stillOpen = false;
        QString kept;
        // One showing of the dialog. OK with an empty name gives the first error. Typing "Old" and
        // Return gives the second. The dialog stays open with its text, then Cancel ends it.
        On_Next_Modal([&](QDialog* d) {
            Click(d, "Btn_OK");
            auto* edit = d->findChild<QLineEdit*>("E_New_Proj");
            QTest::keyClicks(edit, "Old");
            QTest::keyClick(edit, Qt::Key_Return);
            stillOpen = d->isVisible();
            kept = edit->text();
            Click(d, "Btn_Cancel");
        });
        Click(&w, "Btn_New");
        QVERIFY(stillOpen);
        QCOMPARE(kept, QString("Old"));
        // The two messages, in the order they were shown.
        QCOMPARE(f.prompter.texts(), (std::vector<std::string>{
                                         "Error! Name Project is not valid",
                                         "Error! Name project is not valid because directory already exists"}));
        // After Cancel no project is active.
        QVERIFY(!f.shell.workspace.Has_Project());

        // Enter in the name field acts as OK; the field is empty at each showing.
        QString atShow = "x";
        // The field must be empty at showing, although the previous showing left "Old" in it.
        On_Next_Modal([&](QDialog* d) {
            auto* edit = d->findChild<QLineEdit*>("E_New_Proj");
            atShow = edit->text();
            QTest::keyClicks(edit, "Plant A");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        Click(&w, "Btn_New");
        QCOMPARE(atShow, QString());
        // Creating a configuration makes its folder with a bin subfolder and makes it active.
        QVERIFY(std::filesystem::is_directory(f.projects() / "Plant A" / "bin"));
        QCOMPARE(text(&w, "L_Name_Conf"), QString("Opened Configuration of the Converter : "));
        QCOMPARE(text(&w, "L_Name_Conf_L2"), QString("Plant A"));
        QVERIFY(!std::filesystem::exists(f.dir() / "Fabrello.xml")); // only at close or options OK
    }

    void openConfiguration()
    {
        UiFixture f;
        std::filesystem::create_directories(f.projects() / "alpha");
        std::filesystem::create_directories(f.projects() / "beta");
        // Only folders are listed, so plain.txt is left out and the list holds two entries.
        Write_All(f.projects() / "plain.txt", "not a configuration");
        auto& w = f.Start();
        auto* dialog = w.Open_Conf_Dialog();
        auto* list = dialog->findChild<QListWidget*>("ListBox1");

        // The active configuration is preselected ignoring the case of its letters.
        QCOMPARE(shell::Open_Configuration(f.shell.workspace, "Beta"), 0);
        dialog->FormShow();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentItem()->text(), QString("beta"));
        // Name_Conf holds the spelling as listed.
        QCOMPARE(dialog->Name_Conf, std::string("beta"));

        // Nothing active: the first listed entry; choosing another one opens it.
        QCOMPARE(shell::Open_Configuration(f.shell.workspace, ""), 0);
        On_Next_Modal([&](QDialog* d) {
            auto* l = d->findChild<QListWidget*>("ListBox1");
            QCOMPARE(l->currentRow(), 0);
            const QString other = l->item(1)->text();
            l->setCurrentRow(1);
            QTest::keyClick(l, Qt::Key_Return); // Enter acts as OK
            // The workspace stays empty while the dialog is open; the configuration opens only
            // after the dialog ends.
            QCOMPARE(QString::fromStdString(f.shell.workspace.Project_Name), QString()); // not yet
            Q_UNUSED(other);
        });
        Click(&w, "Btn_Open");
        // list belongs to the dialog taken before, which the Open button also shows, so item 1 is
        // the entry chosen inside the handler.
        const QString chosen = list->item(1)->text();
        QCOMPARE(text(&w, "L_Name_Conf_L2"), chosen);
        QCOMPARE(f.shell.workspace.Project_Dir, f.projects() / chosen.toStdString());

        // Cancel changes nothing.
        On_Next_Modal([](QDialog* d) { Click(d, "Btn_Cancel"); });
        // Cancel leaves the configuration opened above active.
        Click(&w, "Btn_Open");
        QCOMPARE(text(&w, "L_Name_Conf_L2"), chosen);
    }

    void openWithNoConfigurationLeavesNoneActive()
    {
        UiFixture f;
        std::filesystem::create_directories(f.projects() / "Demo");
        Write_Settings(f.dir(), "Demo");
        auto& w = f.Start();
        // The folder is removed after start, so the list is empty. OK with no entry leaves no
        // configuration active.
        std::filesystem::remove_all(f.projects() / "Demo");
        On_Next_Modal([](QDialog* d) {
            QCOMPARE(d->findChild<QListWidget*>("ListBox1")->count(), 0);
            Click(d, "Btn_OK");
        });
        Click(&w, "Btn_Open");
        QCOMPARE(text(&w, "L_Name_Conf"), QString("None Configuration Opened "));
        Click(&w, "Btn_Prm_Gen");
        // A step then gives the no-configuration error once.
        QCOMPARE(f.prompter.texts(), std::vector<std::string>{"Error! Project not Valid"});
    }

    void closingWhenTheSettingsCannotBeWritten()
    {
        UiFixture f;
        auto& w = f.Start();
        // A folder where the settings file belongs: the write must fail.
        std::filesystem::create_directories(f.dir() / "Fabrello.xml" / "blocker");
        // The failed write does not keep the window open, and exactly one error box names the
        // settings file.
        w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(f.prompter.shown.size(), size_t(1));
        QCOMPARE(f.prompter.shown[0].kind, BoxKind::Error);
        QVERIFY(f.prompter.shown[0].text.find("Fabrello.xml") != std::string::npos);
        w.close(); // a second close reports nothing more
        QCOMPARE(f.prompter.shown.size(), size_t(1));
    }

    void versionTimer()
    {
        {
            // Update on but internet off: no timer.
            UiFixture f;
            Write_Settings(f.dir(), "", "English", false, true);
            QVERIFY(!f.Start().Timer_Update()->isActive());
        }
        UiFixture f;
        // With both flags on, the timer runs at 60000 ms and no check has run yet at start.
        Write_Settings(f.dir(), "", "English", true, true);
        auto& w = f.Start();
        QVERIFY(w.Timer_Update()->isActive());
        QCOMPARE(w.Timer_Update()->interval(), 60000);
        QCOMPARE(f.versionChecks, 0);

        f.newerVersion = true;
        // Timer_UpdateTimer is called directly as one tick. A newer version shows the link and
        // lengthens the interval to 7200000 ms, two hours, with the timer still running.
        w.Timer_UpdateTimer();
        auto* link = w.findChild<QLabel*>("LL_Update");
        QVERIFY(link->isVisible());
        QVERIFY(link->text().contains("New Version Available. Click Here for more Details"));
        QCOMPARE(w.Timer_Update()->interval(), 7200000);
        QVERIFY(w.Timer_Update()->isActive());
        // Activating the link opens the download page, and only that page.
        Q_EMIT link->linkActivated("x");
        QCOMPARE(f.opened, std::vector<std::string>{std::string(shell::ProductIdentity::Download_Page)});

        f.newerVersion = false;
        // The second check finds nothing newer and hides the link; versionChecks counts both
        // calls.
        w.Timer_UpdateTimer();
        QVERIFY(!link->isVisible());
        QCOMPARE(f.versionChecks, 2);

        // The maker label opens the web site without any message box.
        Q_EMIT w.findChild<QLabel*>("L_Corvane")->linkActivated("x");
        QCOMPARE(f.opened.back(), std::string(shell::ProductIdentity::Maker_Web_Site));
        QVERIFY(f.prompter.shown.empty());
    }

    void optionsOkSavesAndStartsTheTimerCancelDoesNothing()
    {
        UiFixture f;
        auto& w = f.Start();
        // Both boxes are ticked, then Cancel: no settings file, internet still off, timer still
        // stopped.
        On_Next_Modal([](QDialog* d) {
            d->findChild<QAbstractButton*>("CB_En_Con")->click();
            d->findChild<QAbstractButton*>("CB_Update")->click();
            Click(d, "Btn_Cancel");
        });
        Click(&w, "Btn_Opz");
        QVERIFY(!std::filesystem::exists(f.dir() / "Fabrello.xml"));
        QVERIFY(!f.shell.settings.enable_internet);
        QVERIFY(!w.Timer_Update()->isActive());

        // The same ticks with OK write both flags as 1 and start the timer at one minute.
        On_Next_Modal([](QDialog* d) {
            d->findChild<QAbstractButton*>("CB_En_Con")->click();
            d->findChild<QAbstractButton*>("CB_Update")->click();
            Click(d, "Btn_OK");
        });
        Click(&w, "Btn_Opz");
        const std::string saved = Read_All(f.dir() / "Fabrello.xml");
        QVERIFY(saved.find("<enable_internet>1</enable_internet><enable_update>1</enable_update>")
                != std::string::npos);
        QVERIFY(w.Timer_Update()->isActive());
        QCOMPARE(w.Timer_Update()->interval(), 60000);
    }

    void aboutBox()
    {
        UiFixture f;
        auto& w = f.Start();
        QStringList seen;
        On_Next_Modal([&](QDialog* d) {
            // The box is 425 by 148. Its five labels are read, and clicking Label4 opens the maker
            // site before OK closes it.
            QCOMPARE(d->size(), QSize(425, 148));
            for (const char* n : {"Label1", "Label2", "Label9", "Label10", "Label12"})
                seen << d->findChild<QLabel*>(n)->text();
            Q_EMIT static_cast<ui::ClickLabel*>(d->findChild<QLabel*>("Label4"))->clicked();
            Click(d, "Btn_OK");
        });
        Click(&w, "Btn_Info");
        // The five labels read in the order listed in the handler.
        QCOMPARE(seen, (QStringList{"Software Fabrello ", "EnOcean / MQTT - Converter", "REVOR", "1.001", "VIRAV"}));
        QCOMPARE(f.opened, std::vector<std::string>{std::string(shell::ProductIdentity::Maker_Web_Site)});
    }

    void aboutBoxCaptionsFollowTheLanguage()
    {
        struct Case {
            const char* language;
            QStringList captions;
        };
        const Case cases[] = {{"English", {"Software Code : ", "Version :", "Document Code :"}},
                              {"Deutsch", {"Software-Code : ", "Version :", "Dokument-Code :"}},
                              {"Italiano", {"Codice software : ", "Versione :", "Codice documento :"}}};
        for (const Case& c : cases) {
            // A fresh fixture for each language, whose settings are written before Start so the
            // about box opens in that language.
            UiFixture f;
            Write_Settings(f.dir(), "", c.language);
            auto& w = f.Start();
            QStringList seen;
            On_Next_Modal([&](QDialog* d) {
                for (const char* n : {"Label6", "Label3", "Label8"})
                    seen << d->findChild<QLabel*>(n)->text();
                // Cut_Texts(d) must come back empty for the box in every language.
                QVERIFY2(Cut_Texts(d).empty(), c.language);
                Click(d, "Btn_OK");
            });
            Click(&w, "Btn_Info");
            QCOMPARE(seen, c.captions);
        }
    }

    void stepFiveShowsTheLastUpdateResultInEveryLanguage()
    {
        const std::string reason = "The device 127.0.0.9 does not answer (2 ports tried); it may be switched off, "
                                   "on another address, or behind a firewall that drops UDP on ports 2007 and 2008";
        for (const char* language : {"English", "Deutsch", "Italiano"}) {
            // For each language a failed result with a long reason is written into Demo's bin
            // folder before start.
            UiFixture f;
            std::filesystem::create_directories(f.projects() / "Demo" / "bin");
            updater::Write_Update_Result(f.projects() / "Demo" / "bin",
                                        {updater::UpdateEnd::Failed, "2026-12-13 10:12:00", 0, 0, reason});
            Write_Settings(f.dir(), "Demo", language);
            auto& w = f.Start();
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            auto* result = w.findChild<QLabel*>("L_Update_Result");
            QVERIFY(result->isVisible());
            // The long reason is shortened beside the step and whole in the tip.
            QVERIFY2(result->toolTip().endsWith(QString::fromStdString(reason)), qPrintable(result->toolTip()));
            // The shortened text ends in the ellipsis character U+2026.
            QVERIFY(result->text().endsWith(QChar(0x2026)));
            // The height the label needs at its current width must not exceed its height, so the
            // wrapped text fits.
            QVERIFY2(result->heightForWidth(result->width()) <= result->height(), qPrintable(result->text()));
            const auto cut = Cut_Texts(&w);
            QVERIFY2(cut.empty(), cut.empty() ? "" : cut.front().c_str());
            // The opening words of the tip are checked only for English.
            if (std::string(language) == "English")
                QVERIFY(result->toolTip().startsWith("Last update 2026-12-13 10:12:00 failed: "));
            // Hidden before the next fixture takes over.
            w.hide();
        }
        // With the updater's exit status the reason is said in the user's
        // language, and the updater's own words follow in the tip.
        const std::map<std::string, QString> said = {{"English", "the device does not answer"},
                                                      {"Deutsch", QString::fromUtf8("das Ger\xC3\xA4t antwortet nicht")},
                                                      {"Italiano", "il dispositivo non risponde"}};
        for (const auto& [language, reasonSaid] : said) {
            UiFixture f;
            std::filesystem::create_directories(f.projects() / "Demo" / "bin");
            // The same result, now with the updater's exit status for a device that does not
            // answer.
            updater::Write_Update_Result(f.projects() / "Demo" / "bin",
                                        {updater::UpdateEnd::Failed, "2026-12-13 10:12:00", 0, 0, reason,
                                         updater::Exit_Not_Answering});
            Write_Settings(f.dir(), "Demo", language);
            auto& w = f.Start();
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            auto* result = w.findChild<QLabel*>("L_Update_Result");
            QVERIFY2(result->text().endsWith(reasonSaid), qPrintable(result->text()));
            // The tip starts with the label text and a newline, then ends with the updater's own
            // reason.
            QVERIFY2(result->toolTip().startsWith(result->text() + "\n"), qPrintable(result->toolTip()));
            QVERIFY2(result->toolTip().endsWith(QString::fromStdString(reason)), qPrintable(result->toolTip()));
            const auto cut = Cut_Texts(&w);
            QVERIFY2(cut.empty(), cut.empty() ? "" : cut.front().c_str());
            w.hide();
        }
        // Another configuration without a result shows none.
        UiFixture f;
        std::filesystem::create_directories(f.projects() / "Demo" / "bin");
        // Demo has a stopped result without a reason, and Other has no result file.
        updater::Write_Update_Result(f.projects() / "Demo" / "bin", {updater::UpdateEnd::Stopped, "2026-12-13 10:12:00"});
        std::filesystem::create_directories(f.projects() / "Other");
        Write_Settings(f.dir(), "Demo");
        auto& w = f.Start();
        auto* result = w.findChild<QLabel*>("L_Update_Result");
        // A stopped result is shown with its time and the note that the device keeps its
        // configuration.
        QCOMPARE(result->text(),
                 QString("Last update 2026-12-13 10:12:00 stopped: the device keeps its previous configuration"));
        On_Next_Modal([](QDialog* d) {
            auto* l = d->findChild<QListWidget*>("ListBox1");
            // Other is chosen by its exact name before OK.
            l->setCurrentItem(l->findItems("Other", Qt::MatchExactly).value(0));
            Click(d, "Btn_OK");
        });
        Click(&w, "Btn_Open");
        QCOMPARE(f.shell.workspace.Project_Name, std::string("Other"));
        // After switching to Other, which has no result, the label is hidden.
        QVERIFY(result->isHidden());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
