// The communication parameters dialog: loading at each showing, defaults, OK
// with the data check, Cancel and the close box, the panels and their rows,
// octet stepping, the wheel and the fixed width.
#include "UiTestSupport.h"

#include "parameters/PanelLayout.h"
#include "parameters/ParameterSet.h"
#include "ui/TFParGen.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QAbstractButton>
#include <QWheelEvent>

using namespace fabrello;
using namespace fabrello::test;

namespace {

// Fixture for one test: a project folder "P", an optional ParGen.xml, a settings file naming P,
// and the started main window. Its parameter dialog is loaded with FormShow and then shown. Each
// test builds its own Opened, so no dialog state carries over from one test to the next.
struct Opened {
    UiFixture f;
    ui::TFParGen* d = nullptr;

    // With an empty argument no ParGen.xml is written. The defaults test relies on this to open
    // the dialog with no file at all.
    explicit Opened(const std::string& parGen = "")
    {
        // create_directories also makes P itself, so the ParGen.xml written below has a folder to
        // go into.
        std::filesystem::create_directories(f.projects() / "P" / "bin");
        if (!parGen.empty())
            Write_All(f.projects() / "P" / "ParGen.xml", parGen);
        Write_Settings(f.dir(), "P");
        f.Start();
        // FormShow is called by hand before show(), as the Cancel test does when it reopens the
        // dialog, so the fields hold what was loaded before the window appears.
        d = f.main().ParGen_Dialog();
        d->FormShow();
        d->show();
        // Only warns; a dialog that never came up makes the test's own checks fail instead.
        if (!QTest::qWaitForWindowExposed(d))
            qWarning("the parameter dialog was not shown");
    }
    // The body runs before member f is destroyed, so the dialog is hidden while the main window
    // that handed it out still exists.
    ~Opened() { d->hide(); }

    // findChild returns nullptr for an unknown name, and the tests dereference the result
    // directly, so a misspelt name crashes the test rather than failing it.
    QLineEdit* edit(const char* n) const { return d->findChild<QLineEdit*>(n); }
    QCheckBox* check(const char* n) const { return d->findChild<QCheckBox*>(n); }
    QWidget* widget(const char* n) const { return d->findChild<QWidget*>(n); }
    // Same lookup as widget(); the separate name only says that a panel is meant.
    QWidget* panel(const char* n) const { return d->findChild<QWidget*>(n); }
    // The same path the constructor writes to, so tests can read back what OK saved.
    std::filesystem::path file() const { return f.projects() / "P" / "ParGen.xml"; }
};

// Types each character into whichever edit of the dialog has the focus at that moment.
void type(QWidget* dialog, const char* text)
{
    // focusWidget() is read again for every character, so when the dialog moves the focus the rest
    // goes to the new edit. Example: typing "192.168" into IP1 leaves "192" there, the point moves
    // on, and "168" lands in IP2.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(dialog->focusWidget(), *c);
}

// Wraps the given elements in the Par_Gen root and appends the trailing comment. The Cancel test
// compares the file on disk with this same string to prove nothing rewrote it.
std::string parGen(const std::string& elements)
{
    return "<Par_Gen>" + elements + "</Par_Gen><!--SW_VERSION = 1.001-->";
}

} // namespace

class ParGenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The three certificate fields must all be visible, so TLS and both authentication boxes are
    // ticked in the loaded file.
    void certificateFieldsShowWholeLinesAndGrowWithTheDialog()
    {
        // A certificate as it is pasted: PEM lines of 64 characters.
        QString pem = "-----BEGIN CERTIFICATE-----\n";
        // Twelve lines of 64 copies of 'A' through 'L', between the BEGIN and END lines. The last
        // line has no line end, so the comparison also catches an added trailing newline.
        for (int i = 0; i < 12; ++i)
            pem += QString(64, QChar('A' + i)) + "\n";
        pem += "-----END CERTIFICATE-----";
        Opened o(parGen("<TLS_Enable>1</TLS_Enable><TLS_En_Server_Auth>1</TLS_En_Server_Auth>"
                        "<TLS_En_Client_Auth>1</TLS_En_Client_Auth>"));
        // A fixed height of 700 is the baseline, and processEvents lets the layout apply it before
        // anything is measured.
        o.d->resize(o.d->width(), 700);
        QApplication::processEvents();
        for (const char* name : {"E_TLS_Server_Cert", "E_TLS_Client_Cert", "E_TLS_Client_Cert_Key"}) {
            auto* t = o.d->findChild<QPlainTextEdit*>(name);
            QVERIFY2(t && t->isVisible(), name);
            // Every character of a PEM text takes the same width on screen.
            const QFontMetrics shown(t->font());
            // Compares narrow, wide and punctuation characters with 'A'; any difference means the
            // field's font is not fixed-width.
            for (QChar c : QStringLiteral("iW/+=-0lmM"))
                QVERIFY2(shown.horizontalAdvance(c) == shown.horizontalAdvance(QChar('A')), name);
            QCOMPARE(t->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            // The field must be at least the layout's text-field height and leave room for five
            // lines of its own font.
            QVERIFY2(t->height() >= parameters::Text_Field_Height, name);
            QVERIFY2(t->viewport()->height() >= 5 * t->fontMetrics().lineSpacing(), name);
        }
        auto* cert = o.d->findChild<QPlainTextEdit*>("E_TLS_Server_Cert");
        cert->setFocus();
        // Pasting through the clipboard takes the same path as a user's paste. The comparison then
        // shows that the line ends survive the field.
        QApplication::clipboard()->setText(pem);
        cert->paste();
        QApplication::processEvents();
        QCOMPARE(cert->toPlainText(), pem);
        // Wrapped at the field's edge: nothing to scroll sideways but the
        // text cursor's own pixel.
        QVERIFY(cert->horizontalScrollBar()->maximum() <= 1);
        // The rows below the certificate stand below it.
        QVERIFY(o.widget("CB_TLS_En_Client_Auth")->y() > cert->geometry().bottom());

        // A taller dialog gives the text fields the room; a shorter one takes it back.
        const int before = cert->height();
        // Growing to 1400 must add more than 100 pixels to the field.
        o.d->resize(o.d->width(), 1400);
        QApplication::processEvents();
        QVERIFY2(cert->height() > before + 100, qPrintable(QString::number(cert->height())));
        QVERIFY(o.widget("CB_TLS_En_Client_Auth")->y() > cert->geometry().bottom());
        // Going back to 700 must return exactly the earlier height, so the extra room is handed
        // back rather than accumulated.
        o.d->resize(o.d->width(), 700);
        QApplication::processEvents();
        QCOMPARE(cert->height(), before);

        // The pasted text is saved as it is, line ends and all.
        Click(o.d, "Btn_OK");
        QVERIFY(!o.d->isVisible());
        QCOMPARE(QString::fromStdString(parameters::Load_ParGen(o.file()).E_TLS_Server_Cert), pem);
    }

    void passwordsShowDotsUntilTheToggleShowsThem()
    {
        // The values contain a space, which must come through loading unchanged.
        Opened o(parGen("<MQTT_Password>se cret</MQTT_Password><TLS_Enable>1</TLS_Enable>"
                        "<TLS_En_Client_Auth>1</TLS_En_Client_Auth>"
                        "<TLS_Client_Auth_Key_Password>key pass</TLS_Client_Auth_Key_Password>"));
        // Each row pairs a password edit with its show toggle and the value expected after
        // loading.
        struct Row { const char* field; const char* toggle; const char* value; };
        for (const Row& r : {Row{"E_MQTT_Password", "Btn_Show_MQTT_Password", "se cret"},
                             Row{"E_TLS_Client_Cert_Key_Pass", "Btn_Show_TLS_Client_Cert_Key_Pass", "key pass"}}) {
            auto* e = o.edit(r.field);
            auto* toggle = o.d->findChild<QAbstractButton*>(r.toggle);
            QVERIFY2(e && toggle && toggle->isVisible(), r.field);
            QCOMPARE(e->text(), QString(r.value));
            QCOMPARE(e->echoMode(), QLineEdit::Password);
            // The toggle's tooltip must equal message 48 of the fixture's texts.
            QCOMPARE(toggle->toolTip().toStdString(), o.f.Msg(48));
            // Beside the field, and next after it from the keyboard.
            QCOMPARE(toggle->y(), e->y());
            QVERIFY(toggle->x() >= e->geometry().right());
            // Tab from the password field must reach its toggle next.
            QCOMPARE(e->nextInFocusChain(), toggle);
            // Two clicks make a round trip: shown in clear, then back to dots.
            toggle->click();
            QCOMPARE(e->echoMode(), QLineEdit::Normal);
            toggle->click();
            QCOMPARE(e->echoMode(), QLineEdit::Password);
        }
        // A password of several lines (an old file) comes back unchanged.
        auto values = o.d->Gather();
        values.E_MQTT_Password = "line1\r\nline2";
        o.d->Apply(values);
        QCOMPARE(o.d->Gather().E_MQTT_Password, std::string("line1\r\nline2"));
    }

    void defaultsWithoutAFileAndOkWritesIt()
    {
        Opened o;
        struct V { const char* name; const char* value; };
        // Expected default texts of a dialog opened with no ParGen.xml; the server and client ID
        // start empty.
        for (const V& v : {V{"E_MQTT_Server_Port", "1883"}, V{"E_Ethernet_IP1", "192"}, V{"E_Ethernet_IP2", "168"},
                           V{"E_Ethernet_IP3", "0"}, V{"E_Ethernet_IP4", "10"}, V{"E_Ethernet_SM1", "255"},
                           V{"E_Ethernet_SM4", "0"}, V{"E_Ethernet_GAT4", "1"}, V{"E_Ethernet_DNS1", "8"},
                           V{"E_NTP_Poll_Time", "1000"}, V{"E_MQTT_Server", ""}, V{"E_MQTT_Client_ID", ""}})
            QCOMPARE(o.edit(v.name)->text(), QString(v.value));
        QCOMPARE(o.d->findChild<QComboBox*>("CB_MQTT_Will_QoS")->currentIndex(), 0);
        QVERIFY(!o.check("CB_TLS_Enable")->isChecked());
        // Loading the defaults must not count as a change.
        QVERIFY(!o.d->Is_Change);

        Click(o.d, "Btn_OK");
        QVERIFY(!o.d->isVisible());
        // No message box, so the defaults pass the data check.
        QVERIFY(o.f.prompter.shown.empty());
        // The written file must equal a default-constructed ParameterSet serialised, which ties
        // the dialog's defaults to ParameterSet{}.
        QCOMPARE(Read_All(o.file()), parameters::ParGen_To_String(parameters::ParameterSet{}));
    }

    void loadingRulesAndQosWithoutSelection()
    {
        // Unusual file values: an empty port element, Clean_Session "01", TLS_Enable "$1", QoS 5
        // outside the list, a two-line certificate and a BACnet_Type element.
        Opened o(parGen("<MQTT_Server_Port/><MQTT_Clean_Session>01</MQTT_Clean_Session>"
                        "<TLS_Enable>$1</TLS_Enable><MQTT_Will_QoS>5</MQTT_Will_QoS>"
                        "<TLS_Server_Auth_Certificate>line1\nline2</TLS_Server_Auth_Certificate>"
                        "<BACnet_Type>1</BACnet_Type>"));
        QCOMPARE(o.edit("E_MQTT_Server_Port")->text(), QString());
        // "01" must leave the box unticked while "$1" below ticks it; QoS 5 must leave the list
        // with no selection (-1).
        QVERIFY(!o.check("CB_MQTT_Clean_Session")->isChecked());
        QVERIFY(o.check("CB_TLS_Enable")->isChecked());
        QCOMPARE(o.d->findChild<QComboBox*>("CB_MQTT_Will_QoS")->currentIndex(), -1);
        QCOMPARE(o.d->findChild<QPlainTextEdit*>("E_TLS_Server_Cert")->toPlainText(), QString("line1\nline2"));
        QVERIFY(!o.d->Is_Change);
        Click(o.d, "Btn_OK");
        const std::string saved = Read_All(o.file());
        // No selection is saved as -1, BACnet_Type is not written back, and the certificate's line
        // end is kept.
        QVERIFY(saved.find("<MQTT_Will_QoS>-1</MQTT_Will_QoS>") != std::string::npos);
        QVERIFY(saved.find("BACnet_Type") == std::string::npos);
        QVERIFY(saved.find("line1\nline2") != std::string::npos);
    }

    void okRunsTheDataCheck()
    {
        Opened o;
        // Both fields are bad, yet only the IP1 message is expected after one OK.
        o.edit("E_Ethernet_IP1")->setText("256");
        o.edit("E_NTP_Poll_Time")->setText("x");
        Click(o.d, "Btn_OK");
        // The dialog stays open, keeps the entered text and writes no file.
        QVERIFY(o.d->isVisible());
        QCOMPARE(o.f.prompter.texts(),
                 std::vector<std::string>{"Error Ethernet!! IP Address 1 must be between 0 and 255"});
        QCOMPARE(o.edit("E_Ethernet_IP1")->text(), QString("256"));
        QVERIFY(!std::filesystem::exists(o.file()));

        // A leading space in an octet and a poll time of 10000000 both pass, and the octet is
        // saved exactly as typed, " 12".
        o.edit("E_Ethernet_IP1")->setText(" 12");
        o.edit("E_NTP_Poll_Time")->setText("10000000");
        Click(o.d, "Btn_OK");
        QVERIFY(!o.d->isVisible());
        QVERIFY(Read_All(o.file()).find("<Ethernet_IP1> 12</Ethernet_IP1>") != std::string::npos);
    }

    void cancelAsksOnlyAfterAChange()
    {
        Opened o(parGen("<MQTT_Server_URL>broker</MQTT_Server_URL>"));
        // Right after showing: closes without a question.
        Click(o.d, "Btn_Cancel");
        QVERIFY(!o.d->isVisible());
        QVERIFY(o.f.prompter.shown.empty());

        // Typing a character and deleting it again counts as a change.
        o.d->FormShow();
        o.d->show();
        // End, X, Backspace leaves the text as it was. Is_Change must still be set, so the flag
        // follows edits and does not compare values.
        QTest::keyClick(o.edit("E_MQTT_Server"), Qt::Key_End);
        QTest::keyClick(o.edit("E_MQTT_Server"), Qt::Key_X);
        QTest::keyClick(o.edit("E_MQTT_Server"), Qt::Key_Backspace);
        QVERIFY(o.d->Is_Change);
        // The queued No answer keeps the dialog open.
        o.f.prompter.answers = {Answer::No};
        Click(o.d, "Btn_Cancel");
        QVERIFY(o.d->isVisible());
        QCOMPARE(o.f.prompter.shown.size(), size_t(1));
        // The question must be a Yes/No confirmation carrying message 770.
        QCOMPARE(o.f.prompter.shown[0].kind, BoxKind::Confirmation);
        QCOMPARE(o.f.prompter.shown[0].buttons, BoxButtons::YesNo);
        QCOMPARE(o.f.prompter.shown[0].text, o.f.Msg(770));

        // The close box and Escape ask the same question.
        o.f.prompter.answers = {Answer::No};
        // close() goes through the close event, and Escape through the dialog's key handling; each
        // must ask once more, giving three questions in all.
        o.d->close();
        QVERIFY(o.d->isVisible());
        o.f.prompter.answers = {Answer::No};
        QTest::keyClick(o.d, Qt::Key_Escape);
        QVERIFY(o.d->isVisible());
        QCOMPARE(o.f.prompter.shown.size(), size_t(3));

        // Yes closes without writing; the next showing shows the file's value.
        o.edit("E_MQTT_Server")->setText("changed");
        // Yes closes the dialog. The file must still be byte for byte what the constructor wrote.
        o.f.prompter.answers = {Answer::Yes};
        o.d->close();
        QVERIFY(!o.d->isVisible());
        QCOMPARE(Read_All(o.file()), parGen("<MQTT_Server_URL>broker</MQTT_Server_URL>"));
        // FormShow reloads the file's "broker" and clears the change flag.
        o.d->FormShow();
        QCOMPARE(o.edit("E_MQTT_Server")->text(), QString("broker"));
        QVERIFY(!o.d->Is_Change);
    }

    void panelsTitlesAndOrder()
    {
        Opened o;
        const char* names[] = {"CP_MQTT", "CP_Ethernet", "CP_TLS", "CP_NTP"};
        // The titles are compared exactly, including the trailing space after "MQTT".
        const char* titles[] = {"1. MQTT ", "2. Ethernet", "3. TLS (Transport Layer Security)",
                                "4. NTP (Network Time Protocol)"};
        int lastTop = -1;
        for (int i = 0; i < 4; ++i) {
            QWidget* p = o.panel(names[i]);
            QVERIFY(p->isVisible());
            QCOMPARE(o.d->findChild<QAbstractButton*>(QString(names[i]) + "_Title")->text(), QString(titles[i]));
            // Strictly increasing tops fix the order of the four panels.
            QVERIFY(p->y() > lastTop);
            lastTop = p->y();
        }
        // The other protocol families' panels and some MQTT and Ethernet rows must stay hidden in
        // this dialog.
        for (const char* hidden : {"CP_Modbus_TCP_Slave", "CP_BACnet_Slave", "CP_PROFIBUS", "CP_PROFINET", "CP_CAN"})
            QVERIFY2(!o.panel(hidden)->isVisible(), hidden);
        for (const char* hidden : {"E_MQTT_ASync_Send_Time", "E_Ethernet_TCP_Port", "E_Ethernet_UDP_Port"})
            QVERIFY2(!o.widget(hidden)->isVisible(), hidden);
        // The dialog opens at its fixed width of 460.
        QCOMPARE(o.d->width(), 460);
    }

    void otherFamilyPanelsKeepTheirDesignRows()
    {
        Opened o;
        // Never shown by this build; shown by hand, a panel has its design rows.
        QWidget* profinet = o.panel("CP_PROFINET");
        QVERIFY(profinet && !profinet->isVisible());
        profinet->show();
        // Shown by hand, the PROFINET rows still carry their design values and limits.
        QCOMPARE(o.edit("E_PN_Station_Name")->text(), QString("devicename1"));
        QCOMPARE(o.edit("E_PN_Station_Name")->maxLength(), 15);
        QCOMPARE(o.edit("E_PN_Num_Bytes_Input")->text(), QString("1438"));
        QVERIFY(profinet->height() > parameters::Default_Title_Bar_Height);
        // Their octet edits drop the point without moving on.
        QLineEdit* ip1 = o.edit("E_PN_IP1");
        ip1->setFocus();
        // "10.2" must give "102" with the focus staying in PN_IP1, unlike the Ethernet octets.
        type(o.d, "10.2");
        QCOMPARE(ip1->text(), QString("102"));
        QCOMPARE(o.d->focusWidget(), ip1);
        // They take no part in what is saved.
        Click(o.d, "Btn_OK");
        // No PROFINET key may appear in the saved file.
        QVERIFY(Read_All(o.file()).find("PN_") == std::string::npos);
    }

    void rowsFollowTheCheckBoxes()
    {
        Opened o;
        QWidget* mqtt = o.panel("CP_MQTT");
        const char* willRows[] = {"E_MQTT_Will_TopicName", "E_MQTT_Will_Message", "CB_MQTT_Will_Retained",
                                  "CB_MQTT_Will_QoS"};
        for (const char* n : willRows)
            QVERIFY2(!o.widget(n)->isVisible(), n);
        const int shortHeight = mqtt->height();
        const int userTopShort = o.widget("E_MQTT_Username")->y();
        // With the Will rows hidden, Username sits six row pitches below the server row.
        QCOMPARE(userTopShort, o.widget("E_MQTT_Server")->y() + 6 * parameters::Row_Pitch);

        // A real mouse click on the box, rather than click(), and it must set the change flag.
        QTest::mouseClick(o.check("CB_MQTT_WillFlag"), Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(o.d->Is_Change);
        for (const char* n : willRows)
            QVERIFY2(o.widget(n)->isVisible(), n);
        // The four Will rows add four pitches to the panel, and the rows below move down by the
        // same amount.
        QCOMPARE(mqtt->height(), shortHeight + 4 * parameters::Row_Pitch);
        QCOMPARE(o.widget("E_MQTT_Username")->y(), userTopShort + 4 * parameters::Row_Pitch);
        QCOMPARE(o.widget("E_MQTT_Password")->y(), o.widget("E_MQTT_Username")->y() + parameters::Row_Pitch);

        // The heights are those of the layout rules.
        const auto expected = parameters::Move_GroupBoxs(parameters::Variant::ZRC,
                                                         parameters::Panel_State_From(o.d->Gather()));
        for (const auto& p : expected)
            QCOMPARE(o.panel(std::string(p.panel).c_str())->height(), p.height);

        // TLS: client rows hang below Enable TLS and keep their box's state.
        const char* clientRows[] = {"E_TLS_Client_Cert", "E_TLS_Client_Cert_Key", "E_TLS_Client_Cert_Key_Pass"};
        // The client authentication box is hidden until TLS is enabled.
        QVERIFY(!o.check("CB_TLS_En_Client_Auth")->isVisible());
        o.check("CB_TLS_Enable")->click();
        QVERIFY(o.check("CB_TLS_En_Server_Auth")->isVisible());
        // The server certificate field stays hidden because its own authentication box is still
        // unticked.
        QVERIFY(!o.widget("E_TLS_Server_Cert")->isVisible());
        o.check("CB_TLS_En_Client_Auth")->click();
        for (const char* n : clientRows)
            QVERIFY2(o.widget(n)->isVisible(), n);
        // Unticking Enable TLS hides both authentication boxes and the client rows.
        o.check("CB_TLS_Enable")->click();
        QVERIFY(!o.check("CB_TLS_En_Client_Auth")->isVisible());
        QVERIFY(!o.check("CB_TLS_En_Server_Auth")->isVisible());
        for (const char* n : clientRows)
            QVERIFY2(!o.widget(n)->isVisible(), n);
        const int tlsAlone = o.panel("CP_TLS")->height();
        // Ticking it again brings the client rows back, because the client box kept its tick.
        o.check("CB_TLS_Enable")->click();
        for (const char* n : clientRows)
            QVERIFY2(o.widget(n)->isVisible(), n);
        // The TLS panel must grow by more than four row pitches.
        QVERIFY(o.panel("CP_TLS")->height() > tlsAlone + 4 * parameters::Row_Pitch);
        for (const auto& p : parameters::Move_GroupBoxs(parameters::Variant::ZRC,
                                                        parameters::Panel_State_From(o.d->Gather())))
            QCOMPARE(o.panel(std::string(p.panel).c_str())->height(), p.height);

        // A folded panel keeps only its title bar.
        auto* title = o.d->findChild<QAbstractButton*>("CP_TLS_Title");
        // Folding the panel through its title button leaves only the title bar height and hides
        // its rows; a second click unfolds it.
        title->click();
        QCOMPARE(o.panel("CP_TLS")->height(), parameters::Default_Title_Bar_Height);
        QVERIFY(!o.widget("E_TLS_Client_Cert")->isVisible());
        title->click();
        QVERIFY(o.widget("E_TLS_Client_Cert")->isVisible());
    }

    void pointStepsThroughTheOctets()
    {
        Opened o;
        QLineEdit* ip1 = o.edit("E_Ethernet_IP1");
        ip1->setFocus();
        // IP1 starts with the default "192", so it is cleared before typing.
        ip1->clear();
        type(o.d, "192.168");
        QCOMPARE(ip1->text(), QString("192"));
        QCOMPARE(o.edit("E_Ethernet_IP2")->text(), QString("168"));
        QCOMPARE(o.d->focusWidget(), o.edit("E_Ethernet_IP2"));

        // Through the whole chain, gateway and DNS included whatever their boxes say.
        QLineEdit* sm4 = o.edit("E_Ethernet_SM4");
        // A point in the last subnet octet goes on to the gateway's first octet, and GAT4 goes on
        // to DNS1.
        sm4->setFocus();
        type(o.d, ".");
        QCOMPARE(o.d->focusWidget(), o.edit("E_Ethernet_GAT1"));
        QLineEdit* gat4 = o.edit("E_Ethernet_GAT4");
        gat4->setFocus();
        type(o.d, ".");
        QCOMPARE(o.d->focusWidget(), o.edit("E_Ethernet_DNS1"));

        // The last octet has no successor: the point only disappears.
        QLineEdit* dns4 = o.edit("E_Ethernet_DNS4");
        dns4->setFocus();
        // end(false) moves the cursor to the end without selecting, so the typed '1' is appended:
        // "8" becomes "81".
        dns4->setText("8");
        dns4->end(false);
        type(o.d, ".1");
        QCOMPARE(dns4->text(), QString("81"));
        QCOMPARE(o.d->focusWidget(), dns4);

        // Other edits take the point as typed.
        QLineEdit* server = o.edit("E_MQTT_Server");
        server->setFocus();
        type(o.d, "a.b");
        QCOMPARE(server->text(), QString("a.b"));
    }

    void wheelScrollsOnlyOverThePanels()
    {
        Opened o;
        // Ticking Will and TLS lengthens the panels, and the 400-pixel height makes scroll area
        // CPG scrollable.
        o.check("CB_MQTT_WillFlag")->click();
        o.check("CB_TLS_Enable")->click();
        o.d->resize(460, 400);
        QApplication::processEvents();
        QScrollBar* bar = o.d->findChild<QScrollArea*>("CPG")->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Builds a vertical wheel event at (5,5) inside the target with no pixel delta and sends
        // it synchronously. A delta of -120 is one notch of scrolling down.
        auto wheel = [](QWidget* target, int delta) {
            const QPointF pos(5, 5);
            QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &e);
        };
        auto* qos = o.d->findChild<QComboBox*>("CB_MQTT_Will_QoS");
        const int index = qos->currentIndex();
        // Over the QoS list the wheel must scroll the area and leave the selection where it was.
        wheel(qos, -120);
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        QCOMPARE(qos->currentIndex(), index); // the list did not turn
        // Over the dialog's title and the OK button, both outside the panels, the scroll position
        // must not move.
        wheel(o.widget("P_Title"), -120);
        wheel(o.widget("Btn_OK"), -120);
        QCOMPARE(bar->value(), scrolled);
        // +120 over an edit inside the panels scrolls back up.
        wheel(o.edit("E_MQTT_Server"), 120);
        QVERIFY(bar->value() < scrolled);
    }

    void widthIsFixed()
    {
        Opened o;
        // The dialog refuses the new width and keeps 460, while it takes the height of 500.
        o.d->resize(700, 500);
        QApplication::processEvents();
        QCOMPARE(o.d->width(), 460);
        QCOMPARE(o.d->height(), 500);
    }

    void unreadableFileReachesTheGeneralErrorBox()
    {
        // Built without Opened, because the dialog is opened here through the main window's
        // Btn_Prm_Gen button.
        UiFixture f;
        std::filesystem::create_directories(f.projects() / "P");
        // The <oops> element is never closed, so the file cannot be parsed.
        Write_All(f.projects() / "P" / "ParGen.xml", "<Par_Gen><oops></Par_Gen>");
        Write_Settings(f.dir(), "P");
        auto& w = f.Start();
        Click(&w, "Btn_Prm_Gen");
        // The dialog must stay hidden, and exactly one error box must name the file.
        QVERIFY(!w.ParGen_Dialog()->isVisible());
        QCOMPARE(f.prompter.shown.size(), size_t(1));
        QCOMPARE(f.prompter.shown[0].kind, BoxKind::Error);
        QVERIFY(f.prompter.shown[0].text.find("ParGen.xml") != std::string::npos);
    }

    void tabSkipsThePanelTitlesAndThePanelsFollowTheFocus()
    {
        Opened o;
        // Ticking TLS from code lengthens the content so that the area has to scroll.
        o.check("CB_TLS_Enable")->setChecked(true); // a long dialog that must scroll
        auto* area = o.d->findChild<QScrollArea*>("CPG");
        QVERIFY(area);
        o.edit("E_MQTT_Server")->setFocus(Qt::TabFocusReason);
        QVERIFY(o.d->focusWidget() == o.edit("E_MQTT_Server"));
        int inside = 0;
        // Sixty Tab presses; no stop may land on a panel title button.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(o.d->focusWidget(), Qt::Key_Tab);
            QWidget* w = o.d->focusWidget();
            QVERIFY(w);
            QVERIFY2(!w->objectName().endsWith("_Title"), qPrintable(w->objectName()));
            // Stops outside the scrolled content, such as OK and Cancel, are not checked for
            // visibility.
            if (!area->widget()->isAncestorOf(w))
                continue;
            ++inside;
            // Maps the widget's top-left corner into the viewport. Intersecting means at least
            // part of the focused widget has been scrolled into view.
            const QRect shown(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
            QVERIFY2(area->viewport()->rect().intersects(shown), qPrintable(w->objectName()));
        }
        // More than twenty stops inside the panels show that the walk really crossed them instead
        // of cycling among a few widgets.
        QVERIFY(inside > 20);
    }
};

// Creates the QApplication and runs each private slot as a test; the moc include is required
// because Q_OBJECT sits in a .cpp file.
QTEST_MAIN(ParGenTest)
#include "ParGenTest.moc"
