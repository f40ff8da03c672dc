/*
 * Helpers behind the UI tests. UiFixture builds the program's context from its shell, prompter and
 * files members, can copy the language files into its own folder, and starts the main window when
 * asked; Click, On_Next_Modal and Write_Settings drive buttons and modal dialogs and prepare the
 * settings file. The second part finds texts that do not fit: Cut_Texts walks the visible widgets
 * of one window and measures labels, buttons, group-box titles and tab texts with each widget's
 * font and style against the room its parents leave. Cut_Texts_Of_Every_Window repeats this for
 * the main window, every dialog, every tab page, and again after ticking check boxes reveals more
 * rows, returning sorted reports without duplicates.
 */
#include "UiTestSupport.h"

#include "ui/WindowRules.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace fabrello::test {

// The two lambdas capture this: one records each opened string in 'opened', the other counts
// version checks and returns newerVersion. Both read the fixture when called, so the fixture must
// outlive any use of ctx.
UiFixture::UiFixture(bool withLanguages)
    : ctx{shell, prompter, files,
          [this](const std::string& a) { opened.push_back(a); },
          [this] {
              ++versionChecks;
              return newerVersion;
          }}
{
    // Copies every file from the source tree's resources/LANGUAGE; copy_file with default options
    // throws if a file of that name is already in dir()/LANGUAGE.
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

// Each call builds a new main window; a second call replaces the first, which unique_ptr then
// deletes. The returned reference lasts until the next Start or the fixture's end.
ui::TFFabrelloFirmWare& UiFixture::Start()
{
    m_main = std::make_unique<ui::TFFabrelloFirmWare>(ctx, dir());
    m_main->show();
    return *m_main;
}

// Must be called before the step that opens a modal dialog. The zero timer fires once the modal's
// own event loop runs, and acts on whatever modal widget is active at that moment.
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
    // Searches all descendants by object name. qFatal stops the whole test program on a missing
    // button, not only the current test; mouseClick presses at the button's centre.
    auto* b = parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!b)
        qFatal("no button %s", name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Writes Fabrello.xml with the project, language and both switches, which are written as "1" or
// "0". Values are inserted as they stand.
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

// ------------------------------------------------------------------ texts that fit

namespace fabrello::test {
namespace {

// Object name, or the class name when the name is empty, prefixed with the window's name when the
// widget is not its own window. Example: a label "L1" in a window named "Main" gives "Main/L1"; an
// unnamed label that is a window gives "QLabel".
QString pathOf(const QWidget* w)
{
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                             : w->objectName();
    const QWidget* window = w->window();
    if (window != w)
        name = (window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                               : window->objectName())
               + "/" + name;
    return name;
}

bool isScrollViewport(const QWidget* w)
{
    auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

// The part of 'w' (in its own coordinates) that its parents leave visible. A
// scroll area's view does not count: what it hides is reached by scrolling.
QRect roomOf(const QWidget* w)
{
    // Example: a widget 80 wide at x = 50 in a parent 100 wide. The parent's rect shifted by -50
    // spans -50..49, and intersecting it with 0..79 leaves 0..49, a room 50 wide.
    QRect room = w->rect();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (isScrollViewport(p))
            break;
        room &= p->rect().translated(-w->mapTo(p, QPoint(0, 0)));
        if (p->isWindow())
            break;
    }
    return room;
}

void report(std::vector<std::string>& out, const QWidget* w, const QString& text, QSize need, QSize has)
{
    // Widths and heights are clamped at 0, since an empty intersection can have negative size.
    out.push_back(QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                      .arg(pathOf(w), text)
                      .arg(need.width())
                      .arg(need.height())
                      .arg(std::max(0, has.width()))
                      .arg(std::max(0, has.height()))
                      .toStdString());
}

// The height a line of text needs: its ascent and descent (the leading
// between lines is room, not text).
int lineHeight(const QFontMetrics& fm)
{
    return fm.ascent() + fm.descent();
}

// The width comes from fm.size, the height from lineSpacing per extra line plus the last line's
// ascent and descent. Example: two lines with spacing 16 and ascent plus descent 15 need 31.
QSize textSize(const QFontMetrics& fm, const QString& text, int flags)
{
    const QSize s = fm.size(flags, text);
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    return QSize(s.width(), fm.lineSpacing() * (lines - 1) + lineHeight(fm));
}

void checkLabel(std::vector<std::string>& out, const QLabel* l)
{
    // Empty labels and labels that show a pixmap have no text to fit.
    if (l->text().isEmpty() || !l->pixmap().isNull())
        return;
    const bool rich = l->textFormat() == Qt::RichText
                      || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    QString text = rich ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
    // Mnemonic handling is applied only to plain text with a buddy, and only then is the text
    // passed through Plain_Text.
    const int flags = (!rich && l->buddy()) ? Qt::TextShowMnemonic : 0;
    if (flags)
        text = ui::Plain_Text(text);
    // The margin is taken off all four sides before the room left by the parents cuts the
    // rectangle further.
    QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    cr &= roomOf(l);
    const QFontMetrics fm = l->fontMetrics();
    if (l->wordWrap()) {
        // The height of 1 << 20 leaves the wrapped text free to grow downwards, and the width is
        // at least 1. Leading is subtracted to match lineHeight.
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(cr.width(), 1), 1 << 20), Qt::TextWordWrap, text);
        const QSize need(r.width(), r.height() - fm.leading());
        if (need.width() > cr.width() || need.height() > cr.height())
            report(out, l, text, need, cr.size());
        return;
    }
    const QSize need = textSize(fm, text, flags);
    if (need.width() > cr.width() || need.height() > cr.height())
        report(out, l, text, need, cr.size());
}

QStyleOptionButton buttonOption(const QAbstractButton* b)
{
    // initFrom fills only the general widget state. Text, icon and the push-button features are
    // copied so that the style computes the same contents rectangle it would use to paint.
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (auto* p = qobject_cast<const QPushButton*>(b)) {
        if (p->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        if (p->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (p->isFlat())
            opt.features |= QStyleOptionButton::Flat;
    }
    return opt;
}

void checkButton(std::vector<std::string>& out, const QAbstractButton* b)
{
    if (b->text().isEmpty())
        return;
    const QString text = ui::Plain_Text(b->text());
    const QFontMetrics fm = b->fontMetrics();
    // The need is measured from the raw text with TextShowMnemonic; the Plain_Text version is used
    // only in the report.
    const QSize need = textSize(fm, b->text(), Qt::TextShowMnemonic);
    const QStyleOptionButton opt = buttonOption(b);
    QRect space;
    if (qobject_cast<const QPushButton*>(b)) {
        space = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        // A push button's icon takes its width plus 4 pixels from the left of the text room.
        if (!b->icon().isNull())
            space.setLeft(space.left() + b->iconSize().width() + 4);
    } else if (qobject_cast<const QCheckBox*>(b)) {
        space = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    } else if (qobject_cast<const QRadioButton*>(b)) {
        space = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    } else {
        // A button that draws itself says what it needs through its size hint.
        const QRect room = roomOf(b);
        if (b->sizeHint().width() > room.width())
            report(out, b, text, b->sizeHint(), room.size());
        return;
    }
    // The style's contents rectangle is then cut by what the parents leave visible.
    space &= roomOf(b);
    if (need.width() > space.width() || need.height() > space.height())
        report(out, b, text, need, space.size());
}

void checkGroupBox(std::vector<std::string>& out, const QGroupBox* g)
{
    if (g->title().isEmpty())
        return;
    // initFrom fills only the general state, so the title, alignment, line widths and sub-controls
    // are set here for the style to place the label.
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const QRect room = roomOf(g);
    // Reported when any part of the title's label rectangle falls outside the visible room.
    if (!room.contains(label))
        report(out, g, ui::Plain_Text(g->title()), label.size(), (label & room).size());
}

void checkTabBar(std::vector<std::string>& out, const QTabBar* bar)
{
    const QRect room = roomOf(bar);
    const QFontMetrics fm = bar->fontMetrics();
    for (int i = 0; i < bar->count(); ++i) {
        // Hidden tabs are skipped; a tab is reported when it leaves the room or is narrower than
        // its text. Height is not compared.
        if (!bar->isTabVisible(i))
            continue;
        const QRect tab = bar->tabRect(i);
        const QSize need = textSize(fm, bar->tabText(i), Qt::TextShowMnemonic);
        if (!room.contains(tab) || tab.width() < need.width())
            report(out, bar, ui::Plain_Text(bar->tabText(i)), need, (tab & room).size());
    }
}

void settle()
{
    // Three rounds, so events posted while earlier ones are handled, such as layout requests, are
    // processed too.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Ticks every visible, enabled, unticked check box of 'd'; true when one was.
bool tickAll(QWidget* d)
{
    bool ticked = false;
    for (QCheckBox* cb : d->findChildren<QCheckBox*>()) {
        if (cb->isVisible() && cb->isEnabled() && !cb->isChecked()) {
            // setChecked emits the usual signals, so rows that depend on the box can appear; the
            // caller measures again.
            cb->setChecked(true);
            ticked = true;
        }
    }
    return ticked;
}

// Cut_Texts of 'window' on each page of each of its tab widgets.
void everyPage(std::vector<std::string>& out, QWidget* window)
{
    settle();
    auto found = Cut_Texts(window);
    out.insert(out.end(), found.begin(), found.end());
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        // Already measured by the first pass, so skipped. The original page is restored
        // afterwards.
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == current)
                continue;
            tabs->setCurrentIndex(i);
            settle();
            found = Cut_Texts(window);
            out.insert(out.end(), found.begin(), found.end());
        }
        tabs->setCurrentIndex(current);
    }
}

} // namespace

std::vector<std::string> Cut_Texts(QWidget* window)
{
    std::vector<std::string> out;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // The window itself is checked as well as its descendants.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // Skips hidden widgets, those in another window such as child dialogs, and those clipped
        // away entirely.
        if (!w->isVisible() || w->window() != window || roomOf(w).isEmpty())
            continue;
        // The casts are tried in this order, and widgets of other types are not measured.
        if (auto* l = qobject_cast<QLabel*>(w))
            checkLabel(out, l);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            checkButton(out, b);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            checkGroupBox(out, g);
        else if (auto* t = qobject_cast<QTabBar*>(w))
            checkTabBar(out, t);
    }
    // A widget seen on several pages or passes produces the same line each time, so duplicates are
    // removed.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::string> Cut_Texts_Of_Every_Window(ui::TFFabrelloFirmWare& main)
{
    std::vector<std::string> out = Cut_Texts(&main);
    // Creates the dialogs first so that they exist as children of the main window.
    main.Create_Dialogs();
    for (QDialog* d : main.findChildren<QDialog*>()) {
        // indexOfMethod finds only FormShow functions known to the meta-object system. An
        // exception from FormShow is recorded and the dialog is still measured.
        if (d->metaObject()->indexOfMethod("FormShow()") >= 0) {
            try {
                QMetaObject::invokeMethod(d, "FormShow", Qt::DirectConnection);
            } catch (const std::exception& e) {
                out.push_back(pathOf(d).toStdString() + ": FormShow failed: " + e.what());
            }
        }
        d->show();
        everyPage(out, d);
        // round < 3 is tested first, so at most three tick passes run, each measuring again. The
        // loop stops early once no visible box is left to tick; ticked boxes stay ticked.
        for (int round = 0; round < 3 && tickAll(d); ++round)
            everyPage(out, d);
        d->hide();
    }
    // Sorted and deduplicated once more across all windows.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void UiFixture::Add_Demo()
{
    // Copies the Demo project recursively, plus the eep.xml catalogue into dir()/CAT_EnOcean, both
    // from the source tree.
    const std::filesystem::path source(FABRELLO_SOURCE_DIR);
    std::filesystem::create_directories(projects());
    std::filesystem::copy(source / "resources/PROJECTS/Demo", projects() / "Demo",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir() / "CAT_EnOcean");
    std::filesystem::copy_file(source / "resources/CAT_EnOcean/eep.xml", dir() / "CAT_EnOcean/eep.xml");
}

} // namespace fabrello::test
