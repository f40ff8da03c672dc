// What every window gives its user, checked over the main window and every
// dialog it owns (dialogs added later are found the same way): whole texts in
// each shipped language, visible focus on every tab stop, a default button,
// Enter on the focused button, mnemonics, message boxes in the user's
// language with No as the default of a discarding question, the about box's
// focus, dialogs that reopen where they were, and the elided configuration name.
#include "UiTestSupport.h"

#include "shell/Configurations.h"
#include "ui/QtPrompter.h"
#include "ui/TFAbout.h"
#include "ui/TFNew_Project.h"
#include "ui/TFParGen.h"
#include "ui/WindowRules.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

using namespace fabrello;
using namespace fabrello::test;

namespace {

// The shipped languages that the loops and data tables below go through.
const char* const Languages[] = {"English", "Deutsch", "Italiano"};

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += "\n  " + l;
    return s;
}

// Kinds of control whose style draws their focus.
bool drawsOwnFocus(const QWidget* w)
{
    // A control of none of these kinds passes the tab-stop check only with its focusMark property
    // set.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
           || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QTabBar*>(w)
           || qobject_cast<const QAbstractSlider*>(w);
}

// Tab stops of 'window' (as shown now) that would show no focus.
std::vector<std::string> unmarkedTabStops(QWidget* window)
{
    // Hidden and disabled controls are skipped. So are controls with a focus proxy, whose focus
    // goes elsewhere, and controls Tab never reaches.
    std::vector<std::string> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // Each offender is reported as window/control (class), so the failure message tells where
        // to look.
        if (!drawsOwnFocus(w) && !w->property("focusMark").toBool())
            out.push_back((window->objectName() + "/" + w->objectName() + " (" + w->metaObject()->className()
                           + ")")
                              .toStdString());
    }
    return out;
}

// The window's push buttons that Enter would not press while they have the focus.
std::vector<std::string> buttonsDeafToEnter(QWidget* window)
{
    std::vector<std::string> out;
    // A push button with neither autoDefault nor default set ignores Enter while focused, so each
    // such button is reported by name.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (!b->autoDefault() && !b->isDefault())
            out.push_back((window->objectName() + "/" + b->objectName()).toStdString());
    return out;
}

} // namespace

class WindowRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsFitInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* l : Languages)
            QTest::newRow(l) << QString(l);
    }
    void textsFitInEveryLanguage()
    {
        QFETCH(QString, language);
        UiFixture f;
        f.Add_Demo();
        Write_Settings(f.dir(), "Demo", language.toStdString());
        auto& w = f.Start();
        // Confirms that the written settings took effect.
        QCOMPARE(f.shell.settings.language, language.toStdString());
        // The new-version link shown as well.
        f.newerVersion = true;
        // The timer's handler is called directly, so the new-version link shows without waiting.
        w.Timer_UpdateTimer();
        // Every window is measured, not only the main one.
        const auto cut = Cut_Texts_Of_Every_Window(w);
        QVERIFY2(cut.empty(), ("texts cut off in " + language.toStdString() + ":" + joined(cut)).c_str());
    }

    void parameterFieldsMakeWayForLongCaptions()
    {
        // The caption column grows to the longest caption of the language; the
        // fields after it still end inside their panel.
        for (const char* language : Languages) {
            UiFixture f;
            f.Add_Demo();
            Write_Settings(f.dir(), "Demo", language);
            auto& w = f.Start();
            ui::TFParGen* d = w.ParGen_Dialog();
            // FormShow fills the dialog before it is shown.
            d->FormShow();
            d->show();
            // Ticking these four boxes shows the fields they govern, so those fields are measured
            // too.
            for (const char* box : {"CB_MQTT_WillFlag", "CB_TLS_Enable", "CB_TLS_En_Server_Auth",
                                    "CB_TLS_En_Client_Auth"})
                d->findChild<QCheckBox*>(box)->setChecked(true);
            QApplication::processEvents();
            // The search starts far to the right (1 << 20 = 1048576 pixels), so the first visible
            // field sets the minimum.
            int fieldsLeft = 1 << 20;
            for (QWidget* field : d->findChild<QWidget*>("CPG_Stack")->findChildren<QWidget*>()) {
                // Only visible controls named E_ count as fields.
                if (!field->isVisible() || !field->objectName().startsWith("E_"))
                    continue;
                const QRect inBody = field->geometry();
                // A field's geometry is in its parent's coordinates, so it must lie inside the
                // parent's rect.
                QVERIFY2(field->parentWidget()->rect().contains(inBody),
                         qPrintable(QString(language) + " " + field->objectName()));
                fieldsLeft = std::min(fieldsLeft, inBody.left());
            }
            auto* poll = d->findChild<QLabel*>("L_NTP_Poll_Time");
            // In every language, the poll time caption must end left of the leftmost field.
            QVERIFY(poll->geometry().right() < fieldsLeft);
            // Marked unchanged, so hiding leaves no pending change.
            d->Is_Change = false;
            d->hide();
        }
    }

    void theTextCheckSeesACutText()
    {
        // The check itself: a label, a button and a check box too small for
        // their texts are reported; the same controls grown are not.
        QWidget window;
        window.setObjectName("W");
        window.resize(400, 200);
        auto* label = new QLabel("Abfrageintervall (Sekunden)", &window);
        label->setObjectName("L");
        auto* button = new QPushButton("Gerät über UDP aktualisieren", &window);
        button->setObjectName("B");
        auto* check = new QCheckBox("Client-Authentifizierung", &window);
        check->setObjectName("C");
        // Each control gets far less room than its text needs: 40, 60 and 50 pixels wide.
        label->setGeometry(0, 0, 40, 20);
        button->setGeometry(0, 30, 60, 30);
        check->setGeometry(0, 70, 50, 20);
        window.show();
        const auto cut = Cut_Texts(&window);
        // One report comes per control. The button's report comes first and starts with
        // window/name and its text.
        QCOMPARE(int(cut.size()), 3);
        QVERIFY(cut[0].rfind("W/B \"Gerät über UDP aktualisieren\" needs", 0) == 0);
        // Once sized to their size hints, none of the controls is reported.
        label->resize(label->sizeHint());
        button->resize(button->sizeHint());
        check->resize(check->sizeHint());
        QVERIFY2(Cut_Texts(&window).empty(), joined(Cut_Texts(&window)).c_str());
        // A label pushed partly out of its window is cut as well.
        label->move(400 - label->width() / 2, 0);
        // Half the label now lies beyond the 400 pixel edge of the window, so exactly one cut is
        // found again.
        QCOMPARE(int(Cut_Texts(&window).size()), 1);
    }

    void everyTabStopShowsItsFocusAndEveryButtonTakesEnter()
    {
        UiFixture f;
        f.Add_Demo();
        Write_Settings(f.dir(), "Demo");
        auto& w = f.Start();
        f.newerVersion = true;
        w.Timer_UpdateTimer();
        std::vector<std::string> bad = unmarkedTabStops(&w);
        std::vector<std::string> deaf = buttonsDeafToEnter(&w);
        // Create_Dialogs builds every owned dialog, so findChildren finds them all.
        w.Create_Dialogs();
        for (QDialog* d : w.findChildren<QDialog*>()) {
            d->show();
            QApplication::processEvents();
            for (auto& s : unmarkedTabStops(d))
                bad.push_back(s);
            // Each tab page is made current in turn, because controls on hidden pages are skipped
            // as invisible.
            for (QTabWidget* tabs : d->findChildren<QTabWidget*>())
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    for (auto& s : unmarkedTabStops(d))
                        bad.push_back(s);
                }
            for (auto& s : buttonsDeafToEnter(d))
                deaf.push_back(s);
            // Each dialog is hidden before the next one is shown.
            d->hide();
        }
        QVERIFY2(bad.empty(), ("tab stops without visible focus:" + joined(bad)).c_str());
        QVERIFY2(deaf.empty(), ("push buttons that ignore Enter:" + joined(deaf)).c_str());

    }

    void focusMarkFollowsTheFocus()
    {
        QWidget window;
        auto* link = new QLabel("<a href=\"x\">link</a>", &window);
        // Being reachable by keyboard lets the link label take focus. Mark_Focus gives it a child
        // named FocusMark.
        link->setTextInteractionFlags(Qt::LinksAccessibleByKeyboard);
        ui::Mark_Focus(link);
        auto* button = new QPushButton("B", &window);
        button->move(0, 40);
        window.show();
        window.activateWindow();
        // Focus changes take effect only in an active window, so the test waits for one.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* mark = link->findChild<QWidget*>("FocusMark");
        QVERIFY(mark);
        button->setFocus(Qt::TabFocusReason);
        // QTRY_ retries, so the mark may follow the focus after later events.
        QTRY_VERIFY(!mark->isVisible());
        link->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(mark->isVisible());
        // When shown, the mark covers the whole label.
        QCOMPARE(mark->geometry(), link->rect());
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!mark->isVisible());
    }

    void everyDialogHasADefaultButton()
    {
        UiFixture f;
        auto& w = f.Start();
        w.Create_Dialogs();
        const auto dialogs = w.findChildren<QDialog*>();
        // At least five dialogs must exist, so the loop cannot pass over an empty list.
        QVERIFY(dialogs.size() >= 5);
        for (QDialog* d : dialogs) {
            // A button counts only if its own window is d, so the default button of a nested
            // dialog is not counted for its parent.
            int defaults = 0;
            // A dialog opened from another (a child window) is counted on its own.
            for (QPushButton* b : d->findChildren<QPushButton*>())
                defaults += b->isDefault() && b->window() == d ? 1 : 0;
            // Exactly one default button is allowed; none and two both fail.
            QVERIFY2(defaults == 1, qPrintable(d->objectName() + " has " + QString::number(defaults)
                                               + " default buttons"));
        }
    }

    void enterInTheNameFieldCreatesEnterOnCancelCancels()
    {
        UiFixture f;
        auto& w = f.Start();
        // Enter on the main window's focused step button opens its dialog;
        // there, Enter in the edit field presses OK, once.
        On_Next_Modal([](QDialog* d) {
            auto* edit = d->findChild<QLineEdit*>("E_New_Proj");
            // The name field holds the focus when the dialog opens, so the typed keys go there.
            QCOMPARE(d->focusWidget(), edit);
            QTest::keyClicks(edit, "Plant");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        auto* step = w.findChild<QPushButton*>("Btn_New");
        step->setFocus(Qt::TabFocusReason);
        // Enter on the focused step button opens the dialog, which the handler above then fills.
        QTest::keyClick(step, Qt::Key_Return);
        QVERIFY(std::filesystem::is_directory(f.projects() / "Plant"));
        QCOMPARE(f.shell.workspace.Project_Name, std::string("Plant"));
        // No message box appeared, so OK was pressed only once.
        QVERIFY(f.prompter.shown.empty());

        // Enter on the focused Cancel button cancels, it does not press OK.
        int result = -1;
        On_Next_Modal([&](QDialog* d) {
            QTest::keyClicks(d->findChild<QLineEdit*>("E_New_Proj"), "Other");
            auto* cancel = d->findChild<QPushButton*>("Btn_Cancel");
            cancel->setFocus(Qt::TabFocusReason);
            QTest::keyClick(cancel, Qt::Key_Return);
            // The result is read inside the handler, while the dialog still exists.
            result = d->result();
        });
        Click(&w, "Btn_New");
        QCOMPARE(result, int(QDialog::Rejected));
        // The cancelled name leaves no folder behind.
        QVERIFY(!std::filesystem::exists(f.projects() / "Other"));
    }

    void enterInAParameterFieldSavesLikeOk()
    {
        UiFixture f;
        f.Add_Demo();
        Write_Settings(f.dir(), "Demo");
        auto& w = f.Start();
        const auto file = f.projects() / "Demo" / "ParGen.xml";
        // The file is removed first, so any file found afterwards was written by this Enter.
        std::filesystem::remove(file);
        On_Next_Modal([](QDialog* d) {
            auto* server = d->findChild<QLineEdit*>("E_MQTT_Server");
            server->setText("broker.local");
            // Key_Enter is the keypad key, the other Enter besides Return.
            QTest::keyClick(server, Qt::Key_Enter);
        });
        Click(&w, "Btn_Prm_Gen");
        QVERIFY(Read_All(file).find("broker.local") != std::string::npos);
    }

    void aboutBoxOpensOnOk()
    {
        UiFixture f;
        auto& w = f.Start();
        QString focused;
        On_Next_Modal([&](QDialog* d) {
            // Return goes to whatever holds the focus, which is expected to be OK.
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        Click(&w, "Btn_Info");
        QCOMPARE(focused, QString("Btn_OK"));
        QVERIFY(!w.About_Dialog()->isVisible());
        // The box has closed and nothing was opened.
        QVERIFY(f.opened.empty());
    }

    void stepButtonsHaveMnemonicsInEveryLanguage()
    {
        // Each language starts its own fixture with no configuration chosen.
        for (const char* language : Languages) {
            UiFixture f;
            Write_Settings(f.dir(), "", language);
            auto& w = f.Start();
            QSet<QChar> letters;
            for (const char* name : {"Btn_New", "Btn_Open", "Btn_Prm_Gen", "Btn_EnOcean_Access",
                                     "Btn_MQTT_Set_Topic", "Btn_CreateBin"}) {
                const QString text = w.findChild<QPushButton*>(name)->text();
                // Finds the first & followed by a character other than &; that character is the
                // button's letter.
                const qsizetype at = text.indexOf(QRegularExpression("&[^&]"));
                QVERIFY2(at >= 0, qPrintable(QString(language) + " " + name + " " + text));
                // Lowercased, so O and o count as one letter, and a letter used twice fails.
                const QChar letter = text[at + 1].toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(QString(language) + " " + text));
                letters.insert(letter);
            }
        }
        // Alt + the letter presses the button.
        UiFixture f;
        auto& w = f.Start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString text = w.findChild<QPushButton*>("Btn_Open")->text();
        // Uppercased, because Qt's key code for a letter is the code of its uppercase form.
        const QChar letter = text[text.indexOf('&') + 1].toUpper();
        // The button presses itself a moment after the key (it shows the
        // press first): wait for the dialog, then close it.
        QString opened;
        // The timer checks every 10 ms for a modal dialog, records its name and rejects it. The
        // dialog opens only after the key press has returned.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = d->objectName();
                d->reject();
            }
        });
        poll.start(10);
        // Alt and the letter go to the window, not to the button.
        QTest::keyClick(&w, Qt::Key(letter.unicode()), Qt::AltModifier);
        QTRY_COMPARE(opened, QString("TFOpenConf"));
    }

    void mnemonicsStayUniqueAndSurviveReCaptioning()
    {
        QWidget window;
        auto* a = new QPushButton("Open", &window);
        auto* b = new QPushButton("OK", &window);
        auto* c = new QPushButton("R&&D ok", &window);
        auto* d = new QPushButton("...", &window);
        // Letters are taken in order: "Open" takes O, so "OK" gets K. "R&&D ok" takes R, with its
        // && kept as a literal &, and "..." has no letter and stays unchanged.
        ui::Assign_Mnemonics({a, b, c, d});
        QCOMPARE(a->text(), QString("&Open"));
        QCOMPARE(b->text(), QString("O&K"));
        QCOMPARE(c->text(), QString("&R&&D ok"));
        QCOMPARE(d->text(), QString("..."));
        // A second pass changes nothing, because existing markers are kept and not doubled.
        ui::Assign_Mnemonics({a, b, c, d});
        QCOMPARE(a->text(), QString("&Open"));
        QCOMPARE(b->text(), QString("O&K"));
        // Plain_Text turns && back into a single &.
        QCOMPARE(ui::Plain_Text(c->text()), QString("R&D ok"));
    }

    void messageBoxesSpeakTheUsersLanguage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("defaultNo");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("escapeButton");
        // Each row gives German captions, the title, and the default and escape buttons per box
        // kind. Only the discard and overwrite rows set defaultNo, which moves the default to No.
        QTest::newRow("error") << int(BoxKind::Error) << int(BoxButtons::Ok) << false << "Fehler"
                               << QStringList{"OK"} << "Btn_OK" << "Btn_OK";
        QTest::newRow("warning") << int(BoxKind::Warning) << int(BoxButtons::Ok) << false << "Warnung"
                                 << QStringList{"OK"} << "Btn_OK" << "Btn_OK";
        QTest::newRow("information") << int(BoxKind::Information) << int(BoxButtons::Ok) << false
                                     << "Information" << QStringList{"OK"} << "Btn_OK" << "Btn_OK";
        QTest::newRow("question") << int(BoxKind::Confirmation) << int(BoxButtons::YesNo) << false
                                  << "Bestätigen" << QStringList{"Ja", "Nein"} << "Btn_Yes" << "Btn_No";
        QTest::newRow("discard") << int(BoxKind::Confirmation) << int(BoxButtons::YesNo) << true
                                 << "Bestätigen" << QStringList{"Ja", "Nein"} << "Btn_No" << "Btn_No";
        QTest::newRow("three ways") << int(BoxKind::Confirmation) << int(BoxButtons::YesNoCancel) << false
                                    << "Bestätigen" << QStringList{"Ja", "Nein", "Abbrechen"} << "Btn_Yes"
                                    << "Btn_Cancel";
        QTest::newRow("overwrite") << int(BoxKind::Confirmation) << int(BoxButtons::YesNoCancel) << true
                                   << "Bestätigen" << QStringList{"Ja", "Nein", "Abbrechen"} << "Btn_No"
                                   << "Btn_Cancel";
    }
    void messageBoxesSpeakTheUsersLanguage()
    {
        QFETCH(int, kind);
        QFETCH(int, buttons);
        QFETCH(bool, defaultNo);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        QFETCH(QString, defaultButton);
        QFETCH(QString, escapeButton);
        UiFixture f;
        // German settings, so the prompter speaks German.
        Write_Settings(f.dir(), "", "Deutsch");
        f.Start();
        // A real prompter over the fixture's messages, in place of the fixture's recording one.
        ui::QtPrompter prompter(f.shell.messages);

        QString seenTitle, seenDefault, seenFocus;
        QStringList seenCaptions;
        // Enter answers with the default button, Escape with the escape button.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            // Each box is shown twice, answered once with Return and once with Escape. A zero
            // timer runs once the box's own event loop has started, so by then the box is the
            // active modal widget.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) {
                    qWarning("no message box");
                    return;
                }
                seenTitle = box->windowTitle();
                // Captions are read without their mnemonic markers.
                seenCaptions.clear();
                for (QAbstractButton* b : box->buttons())
                    seenCaptions << ui::Plain_Text(b->text());
                seenDefault = box->defaultButton() ? box->defaultButton()->objectName() : QString();
                seenFocus = box->focusWidget() ? box->focusWidget()->objectName() : QString();
                QTest::keyClick(box, key);
            });
            const Answer a = defaultNo
                                 ? prompter.Show_Default_No(BoxKind(kind), BoxButtons(buttons), "Text")
                                 : prompter.Show(BoxKind(kind), BoxButtons(buttons), "Text");
            const QString expected = key == Qt::Key_Return ? defaultButton : escapeButton;
            // Maps the expected button's name to the answer that Show should return.
            const Answer expectedAnswer = expected == "Btn_Yes"  ? Answer::Yes
                                          : expected == "Btn_No" ? Answer::No
                                          : expected == "Btn_OK" ? Answer::Ok
                                                                 : Answer::Cancel;
            QCOMPARE(int(a), int(expectedAnswer));
        }
        // The values seen come from the last box, which was answered with Escape; both boxes are
        // built alike.
        QCOMPARE(seenTitle, title);
        std::sort(seenCaptions.begin(), seenCaptions.end());
        // Both sides are sorted, so the order of the buttons on screen does not matter.
        std::sort(captions.begin(), captions.end());
        QCOMPARE(seenCaptions, captions);
        QCOMPARE(seenDefault, defaultButton);
        // The default button must also hold the focus.
        QCOMPARE(seenFocus, defaultButton);
    }

    void discardingTheParametersAsksWithNoAsDefault()
    {
        UiFixture f;
        f.Add_Demo();
        Write_Settings(f.dir(), "Demo");
        auto& w = f.Start();
        On_Next_Modal([](QDialog* d) {
            // A change followed by Escape makes the dialog ask before it discards.
            d->findChild<QLineEdit*>("E_MQTT_Server")->setText("changed");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Click(&w, "Btn_Prm_Gen");
        QCOMPARE(f.prompter.shown.size(), size_t(1));
        // The question is message 770, with Yes and No, asked with No as the default.
        QCOMPARE(f.prompter.shown[0].text, f.Msg(770));
        QCOMPARE(f.prompter.shown[0].buttons, BoxButtons::YesNo);
        QVERIFY(f.prompter.shown[0].defaultNo);
    }

    void dialogsReopenWhereTheyWere()
    {
        UiFixture f;
        auto& w = f.Start();
        w.move(100, 100);
        // The user drags the about box away (the window system moves it).
        On_Next_Modal([](QDialog* d) {
            // Setting the frame position stands in for the window system moving the box.
            d->windowHandle()->setFramePosition(QPoint(333, 222));
            QApplication::processEvents();
            d->accept();
        });
        Click(&w, "Btn_Info");
        // Three reopenings in a row must each appear at (333, 222).
        for (int again = 0; again < 3; ++again) {
            QPoint at;
            On_Next_Modal([&](QDialog* d) {
                at = d->pos();
                d->accept();
            });
            Click(&w, "Btn_Info");
            QCOMPARE(at, QPoint(333, 222));
        }
    }

    void longConfigurationNameIsElidedWithTheWholeNameAsToolTip()
    {
        UiFixture f;
        // 120 x's plus "_end" are much wider than the label, so the name must be shortened.
        const std::string name(120, 'x');
        std::filesystem::create_directories(f.projects() / (name + "_end"));
        Write_Settings(f.dir(), name + "_end");
        auto& w = f.Start();
        auto* label = w.findChild<QLabel*>("L_Name_Conf_L2");
        QCOMPARE(label->toolTip().toStdString(), name + "_end");
        // The end of the name survives; the cut is made before it and marked with the ellipsis
        // U+2026.
        QVERIFY(label->text().endsWith("_end"));
        QVERIFY(label->text().contains(QChar(0x2026)));
        // The shown text fits within the label's content width.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QVERIFY(Cut_Texts(&w).empty());
        // A short name shows whole, without a tool tip.
        std::filesystem::create_directories(f.projects() / "Short");
        // Open_Configuration returns 0 on success, and Show_Configuration then sets the label
        // again.
        QCOMPARE(shell::Open_Configuration(f.shell.workspace, "Short"), 0);
        w.Show_Configuration();
        QCOMPARE(label->text(), QString("Short"));
        QVERIFY(label->toolTip().isEmpty());
    }
};

QTEST_MAIN(WindowRulesTest)
#include "WindowRulesTest.moc"
