// The findings dialog of the check before an update: the asking form with
// "Update anyway" and Cancel (the default), the plain list with Close, the
// keys, and its texts whole in every shipped language.
#include "UiTestSupport.h"

#include "image/DeviceImage.h"
#include "ui/TFBoot.h"
#include "ui/TFLint_Findings.h"
#include "ui/WindowRules.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

using namespace fabrello;
using namespace fabrello::test;
using commission::Finding;
using commission::Level;

namespace {

// Three findings, one per level, in the order error, warning, note; later tests remove or rotate
// entries to get other counts and orders.
std::vector<Finding> someFindings()
{
    // Fields are code, level, file, place and sentence; the note has an empty place, so its place
    // column shows the file alone.
    return {
        {"D002", Level::Error, "EnOcean.xml", "device 1 (ID 0)", "The ID is 0, which no EnOcean sender has."},
        {"S002", Level::Warning, "ParGen.xml", "MQTT_Keep_Alive", "Keep-alive 0 turns keep-alive off."},
        {"C006", Level::Note, "ParGen.xml", "", "TLS is on without server authentication."},
    };
}

// Looks a button up by object name among all descendants of the dialog; each call searches again.
QPushButton* button(QObject* d, const char* name) { return d->findChild<QPushButton*>(name); }

// Every visible button and label shows its whole text.
void checkTextsFit(QDialog* d)
{
    // Only visible buttons are checked, because the two forms hide the buttons that do not belong
    // to them, and a hidden button's width says nothing.
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->isVisible())
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->objectName() + ": " + b->text()));
    // Word-wrapped labels are skipped, since their size hint width is no bound on what they can
    // show once wrapped.
    for (auto* l : d->findChildren<QLabel*>())
        if (l->isVisible() && !l->wordWrap())
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName() + ": " + l->text()));
}

} // namespace

// QTest runs each private slot as a separate test case, each with its own UiFixture.
class LintFindingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void askingFormListsFindingsAndDefaultsToCancel()
    {
        UiFixture f;
        auto& w = f.Start();
        // One dialog object is reused for every Execute_Errors call below, so each call must reset
        // the buttons and focus left by the previous run.
        ui::TFLint_Findings d(f.ctx, &w);
        bool seen = false;
        // The handler runs once the next modal dialog is open; the outer call blocks until the
        // handler closes it.
        On_Next_Modal([&](QDialog* dlg) {
            auto* table = dlg->findChild<QTableWidget*>("ACG_Findings");
            QCOMPARE(table->rowCount(), 3);
            QCOMPARE(table->item(0, 0)->text(), QString("Error"));
            // Place column joins file and place with a comma and space, e.g. "EnOcean.xml" plus
            // "device 1 (ID 0)".
            QCOMPARE(table->item(0, 1)->text(), QString("EnOcean.xml, device 1 (ID 0)"));
            QCOMPARE(table->item(0, 2)->text(), QString("The ID is 0, which no EnOcean sender has."));
            QCOMPARE(table->item(1, 0)->text(), QString("Warning"));
            QCOMPARE(table->item(2, 0)->text(), QString("Note"));
            // With an empty place there is no trailing comma: only "ParGen.xml".
            QCOMPARE(table->item(2, 1)->text(), QString("ParGen.xml"));
            // One finding of each level gives 1, 1 and 1 in the counts label.
            QCOMPARE(dlg->findChild<QLabel*>("L_Counts")->text(), QString("1 error(s), 1 warning(s), 1 note(s)"));
            QCOMPARE(dlg->windowTitle().toStdString(), f.Msg(60));
            QVERIFY(button(dlg, "Btn_Update_Anyway")->isVisible());
            // Plain_Text is compared rather than the raw text, which may carry a mnemonic marker.
            QCOMPARE(ui::Plain_Text(button(dlg, "Btn_Update_Anyway")->text()).toStdString(), f.Msg(69));
            QVERIFY(button(dlg, "Btn_Cancel")->isVisible());
            QVERIFY(button(dlg, "Btn_Cancel")->isDefault());
            QVERIFY(!button(dlg, "Btn_Close")->isVisible());
            seen = true;
            Click(dlg, "Btn_Update_Anyway");
        });
        // Execute_Errors returns the dialog result as an int, so Accepted here can only come from
        // "Update anyway".
        QCOMPARE(d.Execute_Errors(someFindings()), int(QDialog::Accepted));
        QVERIFY(seen);

        // The focus starts on Cancel, so Enter cancels; Escape cancels.
        On_Next_Modal([&](QDialog* dlg) {
            // Reopening must put the focus back on Cancel, even though the previous run ended on
            // "Update anyway".
            QCOMPARE(dlg->focusWidget()->objectName(), QString("Btn_Cancel"));
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(d.Execute_Errors(someFindings()), int(QDialog::Rejected));
        // Enter on the focused "Update anyway" presses it.
        On_Next_Modal([&](QDialog* dlg) {
            // An auto-default button in a QDialog becomes the default while it has focus, so
            // Return on it presses it.
            button(dlg, "Btn_Update_Anyway")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button(dlg, "Btn_Update_Anyway"), Qt::Key_Return);
        });
        QCOMPARE(d.Execute_Errors(someFindings()), int(QDialog::Accepted));
        // Enter in the list of errors is no choice to update: Cancel stays the
        // default, also once the focus passed "Update anyway" on its way.
        On_Next_Modal([&](QDialog* dlg) {
            auto* table = dlg->findChild<QTableWidget*>("ACG_Findings");
            table->setFocus(Qt::TabFocusReason);
            table->setCurrentCell(0, 2);
            QTest::keyClick(table, Qt::Key_Return);
            // If the table consumed Return, the dialog is still open; closing it with Cancel keeps
            // the result Rejected, which is what shows that Return did not accept.
            if (dlg->isVisible()) // the list kept the key: nothing was chosen
                Click(dlg, "Btn_Cancel");
        });
        QCOMPARE(d.Execute_Errors(someFindings()), int(QDialog::Rejected));
        // Tab to "Update anyway" and then Backtab to the table checks that the default does not
        // stay on "Update anyway" after focus leaves it.
        On_Next_Modal([&](QDialog* dlg) {
            button(dlg, "Btn_Update_Anyway")->setFocus(Qt::TabFocusReason);
            auto* table = dlg->findChild<QTableWidget*>("ACG_Findings");
            table->setFocus(Qt::BacktabFocusReason);
            // The keypad Enter key is a separate key code from Return and is checked on its own.
            QTest::keyClick(table, Qt::Key_Enter, Qt::KeypadModifier);
            if (dlg->isVisible())
                Click(dlg, "Btn_Cancel");
        });
        QCOMPARE(d.Execute_Errors(someFindings()), int(QDialog::Rejected));
        // Escape rejects a QDialog without pressing any button.
        On_Next_Modal([&](QDialog* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
        QCOMPARE(d.Execute_Errors(someFindings()), int(QDialog::Rejected));
        // The plain Cancel click closes the sequence with the same Rejected result as the keys
        // above.
        On_Next_Modal([&](QDialog* dlg) { Click(dlg, "Btn_Cancel"); });
        QCOMPARE(d.Execute_Errors(someFindings()), int(QDialog::Rejected));
    }

    void listFormHasOnlyClose()
    {
        UiFixture f;
        auto& w = f.Start();
        ui::TFLint_Findings d(f.ctx, &w);
        // One default button from the start.
        int defaults = 0;
        // Counted right after construction, before either form is set up: exactly one default
        // button must exist already.
        for (auto* b : d.findChildren<QPushButton*>())
            defaults += b->isDefault() ? 1 : 0;
        QCOMPARE(defaults, 1);
        bool seen = false;
        On_Next_Modal([&](QDialog* dlg) {
            QVERIFY(!button(dlg, "Btn_Update_Anyway")->isVisible());
            QVERIFY(!button(dlg, "Btn_Cancel")->isVisible());
            QVERIFY(button(dlg, "Btn_Close")->isVisible());
            QVERIFY(button(dlg, "Btn_Close")->isDefault());
            QCOMPARE(dlg->findChild<QLabel*>("L_SW_Desc")->text().toStdString(), f.Msg(62));
            QCOMPARE(dlg->findChild<QTableWidget*>("ACG_Findings")->rowCount(), 2);
            seen = true;
            // Return on the dialog presses the default Close, which closes the list form.
            QTest::keyClick(dlg, Qt::Key_Return);
        });
        auto findings = someFindings();
        // Removing the error leaves the warning and the note, hence two rows.
        findings.erase(findings.begin());
        d.Execute_List(findings);
        QVERIFY(seen);
        // Execute_List has no result to check; the dialog being hidden shows that Return closed
        // it.
        QVERIFY(!d.isVisible());
    }

    void stepFiveChecksBeforeCompiling()
    {
        UiFixture f;
        // The demo project, as written, produces two warnings and no error.
        f.Add_Demo();
        Write_Settings(f.dir(), "Demo");
        auto& w = f.Start();
        const auto project = f.projects() / "Demo";

        // The demo has two warnings: no question, the update dialog shows the
        // count and opens the list.
        QString first, listed;
        int rows = -1;
        // With no errors the asking form is skipped, so the first modal is the update dialog
        // itself.
        On_Next_Modal([&](QDialog* boot) {
            first = boot->objectName();
            auto* check = button(boot, "Btn_Lint_Findings");
            QVERIFY(check->isVisible());
            // The check button carries the counts: 0 errors, 2 warnings, 0 notes for the demo.
            QCOMPARE(ui::Plain_Text(check->text()), QString("Check: 0 error(s), 2 warning(s), 0 note(s)"));
            On_Next_Modal([&](QDialog* list) {
                listed = list->objectName();
                rows = list->findChild<QTableWidget*>("ACG_Findings")->rowCount();
                QVERIFY(button(list, "Btn_Close")->isVisible());
                QVERIFY(!button(list, "Btn_Update_Anyway")->isVisible());
                Click(list, "Btn_Close");
            });
            // The list opens as a nested modal on top of the update dialog, which stays open after
            // the list closes.
            Click(boot, "Btn_Lint_Findings");
            QVERIFY(boot->isVisible());
            Click(boot, "Btn_Cancel");
        });
        Click(&w, "Btn_CreateBin");
        QCOMPARE(first, QString("TFBoot"));
        QCOMPARE(listed, QString("TFLint_Findings"));
        QCOMPARE(rows, 2);
        // No other prompt was shown along the way.
        QVERIFY(f.prompter.shown.empty());

        // An error asks first; Cancel ends the step before anything is compiled.
        for (int n = 1; n <= 3; ++n)
            std::filesystem::remove(image::Bank_File(project, n));
        std::string en = Read_All(project / "EnOcean.xml");
        const std::string id = "Id=\"0x05A1C3D7\"";
        // Precondition: the demo's EnOcean.xml must contain this exact ID text, otherwise find
        // returns npos and std::string::replace throws std::out_of_range.
        en.replace(en.find(id), id.size(), "Id=\"0\"");
        Write_All(project / "EnOcean.xml", en);
        bool bootShown = false;
        On_Next_Modal([&](QDialog* d) {
            first = d->objectName();
            QVERIFY(button(d, "Btn_Update_Anyway")->isVisible());
            QCOMPARE(d->findChild<QTableWidget*>("ACG_Findings")->item(0, 0)->text(), QString("Error"));
            Click(d, "Btn_Cancel");
        });
        // An error now makes the asking form the first modal, before any compiling.
        Click(&w, "Btn_CreateBin");
        QCOMPARE(first, QString("TFLint_Findings"));
        // Cancel ended the step: bank file 1 was not written again.
        QVERIFY(!std::filesystem::exists(image::Bank_File(project, 1)));

        // "Update anyway" compiles and opens the update dialog with the count.
        On_Next_Modal([&](QDialog* d) {
            // After "Update anyway", compiling runs and the update dialog opens next, nested
            // inside this handler.
            On_Next_Modal([&](QDialog* boot) {
                bootShown = boot->objectName() == "TFBoot";
                // The counts now include the error on top of the two demo warnings.
                QCOMPARE(ui::Plain_Text(button(boot, "Btn_Lint_Findings")->text()),
                         QString("Check: 1 error(s), 2 warning(s), 0 note(s)"));
                Click(boot, "Btn_Cancel");
            });
            Click(d, "Btn_Update_Anyway");
        });
        Click(&w, "Btn_CreateBin");
        QVERIFY(bootShown);
        // Compiling wrote bank file 1 with 2048 bytes.
        QCOMPARE(std::filesystem::file_size(image::Bank_File(project, 1)), uintmax_t(2048));

        // Without findings the update dialog has no check button.
        On_Next_Modal([&](QDialog* boot) {
            QVERIFY(!button(boot, "Btn_Lint_Findings")->isVisible());
            Click(boot, "Btn_Cancel");
        });
        // The update dialog is driven directly with an empty findings list, without another check
        // run.
        w.Boot_Dialog()->Set_Findings({}, w.Lint_Findings_Dialog());
        w.Boot_Dialog()->Execute();
    }

    void listSortsByLevelShowsOneLineEachAndOpensTheFindingsPlace()
    {
        UiFixture f;
        f.Add_Demo();
        Write_Settings(f.dir(), "Demo");
        auto& w = f.Start();
        ui::TFLint_Findings& d = *w.Lint_Findings_Dialog();
        std::vector<Finding> findings = someFindings();
        // Rotating by one gives warning, note, error; the table must sort them back to error,
        // warning, note.
        std::rotate(findings.begin(), findings.begin() + 1, findings.end()); // warning, note, error
        std::string longText;
        for (int i = 0; i < 8; ++i)
            longText += "A long sentence that needs more than one line of the list to be read whole. ";
        // After the rotation index 1 is the note, which lands in the last row once sorted.
        findings[1].Text = longText;
        On_Next_Modal([&](QDialog* dlg) {
            auto* table = dlg->findChild<QTableWidget*>("ACG_Findings");
            QCOMPARE(table->item(0, 0)->text(), QString("Error"));
            QCOMPARE(table->item(1, 0)->text(), QString("Warning"));
            QCOMPARE(table->item(2, 0)->text(), QString("Note"));
            // Every row keeps one line height even with the long note, until a row is chosen.
            const int line = table->rowHeight(0);
            for (int r = 0; r < 3; ++r)
                QCOMPARE(table->rowHeight(r), line);
            table->setCurrentCell(2, 2);
            // Choosing row 2 expands only that row to show the long sentence.
            QVERIFY(table->rowHeight(2) > line); // the chosen one shows its whole sentence
            QCOMPARE(table->rowHeight(0), line);
            table->setCurrentCell(0, 2);
            // Moving the choice away shrinks row 2 back to one line.
            QCOMPARE(table->rowHeight(2), line);
            Click(dlg, "Btn_Close");
        });
        d.Execute_List(findings);

        // A double-click in the list before an update opens Step 3 on the device.
        const auto project = f.projects() / "Demo";
        std::string en = Read_All(project / "EnOcean.xml");
        const std::string id = "Id=\"0x05A1C3D7\"";
        en.replace(en.find(id), id.size(), "Id=\"0\"");
        Write_All(project / "EnOcean.xml", en);
        QString opened, selected;
        On_Next_Modal([&](QDialog* list) {
            auto* table = list->findChild<QTableWidget*>("ACG_Findings");
            // The demo adds its own warnings, so the row for the ID 0 finding is searched rather
            // than assumed.
            int row = 0;
            while (row < table->rowCount() && !table->item(row, 1)->text().contains("(ID 0)"))
                ++row;
            QVERIFY(row < table->rowCount());
            On_Next_Modal([&](QDialog* step) {
                opened = step->objectName();
                auto* devices = step->findChild<QListWidget*>("LB_ID_Devices_List");
                if (devices->currentItem())
                    selected = devices->currentItem()->text();
                Click(step, "Btn_Cancel");
            });
            const QPoint at = table->visualItemRect(table->item(row, 2)).center();
            // A double-click as the system delivers it: a press, then the double-click.
            QTest::mousePress(table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        });
        Click(&w, "Btn_CreateBin");
        // The double-click opens the device step with the device of that finding chosen, whose ID
        // text is "0".
        QCOMPARE(opened, QString("TFEnOcean_SetAccess2"));
        QCOMPARE(selected, QString("0"));
    }

    // The sentences and places of the check follow a language change like the
    // rest of the dialog, also for the list already shown; the level and the
    // file stay in their columns.
    void findingsFollowTheLanguage()
    {
        UiFixture f;
        f.Add_Demo();
        Write_Settings(f.dir(), "Demo");
        auto& w = f.Start();
        const auto project = f.projects() / "Demo";
        std::string en = Read_All(project / "EnOcean.xml");
        const std::string id = "Id=\"0x05A1C3D7\"";
        en.replace(en.find(id), id.size(), "Id=\"0\"");
        Write_All(project / "EnOcean.xml", en);

        // The row of the finding about ID 0, and every row's place and sentence.
        auto rowsOf = [](QTableWidget* t) {
            // Each row becomes "level | place | sentence", so rows can be compared whole across
            // languages.
            QStringList rows;
            for (int r = 0; r < t->rowCount(); ++r)
                rows << t->item(r, 0)->text() + " | " + t->item(r, 1)->text() + " | " + t->item(r, 2)->text();
            return rows;
        };
        QStringList english;
        On_Next_Modal([&](QDialog* d) {
            english = rowsOf(d->findChild<QTableWidget*>("ACG_Findings"));
            Click(d, "Btn_Cancel");
        });
        Click(&w, "Btn_CreateBin");
        // In the demo this device is number 3, unlike the synthetic findings above.
        QVERIFY2(english.contains("Error | EnOcean.xml, device 3 (ID 0) | The ID is 0, which no EnOcean sender has."),
                 qPrintable(english.join("\n")));

        f.shell.settings.language = "Deutsch";
        f.shell.messages.Load_Language(f.shell.workspace.Language_Dir, f.shell.settings.language);
        // Change_Language retranslates the list already shown; the table is read without running
        // the check again.
        w.Change_Language();
        auto* table = w.Lint_Findings_Dialog()->findChild<QTableWidget*>("ACG_Findings");
        const QStringList german = rowsOf(table);
        QVERIFY2(german.contains("Fehler | EnOcean.xml, Gerät 3 (ID 0) | Die ID ist 0; diese ID hat kein EnOcean-Sender."),
                 qPrintable(german.join("\n")));
        // The language change keeps the same number of rows.
        QCOMPARE(german.size(), english.size());
        for (int r = 0; r < german.size(); ++r) {
            // section(" | ", 2) takes the sentence part of the English row; row by row, each
            // sentence must differ from its English text after the change.
            QVERIFY2(table->item(r, 2)->text() != english[r].section(" | ", 2), qPrintable(german[r]));
            // The tooltip follows the translated sentence too.
            QCOMPARE(table->item(r, 2)->toolTip(), table->item(r, 2)->text());
        }

        // A new check shows its findings in German from the start.
        QStringList again;
        On_Next_Modal([&](QDialog* d) {
            again = rowsOf(d->findChild<QTableWidget*>("ACG_Findings"));
            Click(d, "Btn_Cancel");
        });
        Click(&w, "Btn_CreateBin");
        // A fresh run gives exactly the rows produced by the retranslation.
        QCOMPARE(again, german);
    }

    void textsWholeInEveryLanguage()
    {
        // Each language gets its own fixture and settings, so messages load for that language from
        // the start.
        for (const char* language : {"English", "Deutsch", "Italiano"}) {
            UiFixture f;
            Write_Settings(f.dir(), "", language);
            auto& w = f.Start();
            ui::TFLint_Findings d(f.ctx, &w);
            // The checked messages must be loaded: Msg(69) not empty and Msg(75) holding the "%3"
            // placeholder.
            QVERIFY2(f.Msg(69) != "" && f.Msg(75).find("%3") != std::string::npos, language);
            // Both the asking form and the list form are laid out and checked.
            for (bool asking : {true, false}) {
                On_Next_Modal([&](QDialog* dlg) {
                    // Column 0's header must show Msg(63) in the current language.
                    QCOMPARE(dlg->findChild<QTableWidget*>("ACG_Findings")->horizontalHeaderItem(0)->text().toStdString(),
                             f.Msg(63));
                    checkTextsFit(dlg);
                    // Cut_Texts returns the texts found shown in part; the first one is reported.
                    const auto cut = Cut_Texts(dlg);
                    QVERIFY2(cut.empty(), cut.empty() ? "" : cut.front().c_str());
                    // Rejecting ends the modal run, so the Execute call below returns.
                    dlg->reject();
                });
                if (asking)
                    d.Execute_Errors(someFindings());
                else
                    d.Execute_List(someFindings());
            }
            // Outside English the "Update anyway" text must be a translation, not the English
            // words.
            if (std::string(language) != "English")
                QVERIFY2(f.Msg(69) != "Update anyway", language);
        }
    }
};

// QTEST_MAIN creates the application and runs all test slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(LintFindingsTest)
#include "LintFindingsTest.moc"
