#include "ui/WindowRules.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVariant>
#include <QWidget>

namespace fabrello::ui {

namespace {

// The caption for 'plain' with a mnemonic before position 'at' (or none for
// -1); literal ampersands are doubled.
QString withMnemonic(const QString& plain, qsizetype at)
{
    QString out;
    out.reserve(plain.size() + 4);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i == at)
            out += QLatin1Char('&');
        out += plain[i];
        if (plain[i] == QLatin1Char('&'))
            out += QLatin1Char('&');
    }
    return out;
}

// Where the mnemonic of 'plain' goes: a word's first letter first, then any
// letter, none that 'taken' holds.
qsizetype mnemonicPlace(const QString& plain, const QSet<QString>& taken)
{
    auto free = [&](qsizetype i) {
        return plain[i].isLetterOrNumber() && !taken.contains(plain[i].toLower());
    };
    for (qsizetype i = 0; i < plain.size(); ++i)
        if ((i == 0 || !plain[i - 1].isLetterOrNumber()) && free(i))
            return i;
    for (qsizetype i = 0; i < plain.size(); ++i)
        if (free(i))
            return i;
    return -1;
}

// A frame over its parent, shown while the parent has the focus. It takes no
// mouse events and paints only its border, so the parent stays as it was.
class FocusMark : public QWidget {
public:
    explicit FocusMark(QWidget* target) : QWidget(target)
    {
        setObjectName("FocusMark");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* target = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            setGeometry(target->rect());
            raise();
            show();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(target->rect());
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidth(2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

// Keeps where a dialog was when it was hidden and puts it there again when it
// is shown; the position is the frame's, so a window manager's frame does not
// push the dialog further down at each showing.
class PositionMemory : public QObject {
public:
    explicit PositionMemory(QDialog* dialog) : QObject(dialog)
    {
        setObjectName("PositionMemory");
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Hide && !dialog->isMinimized()) {
            m_pos = dialog->pos();
            m_known = true;
        } else if (event->type() == QEvent::Show && m_known) {
            dialog->move(m_pos);
        }
        return false;
    }

private:
    QPoint m_pos;
    bool m_known = false;
};

} // namespace

QString Plain_Text(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

void Assign_Mnemonics(const QList<QAbstractButton*>& buttons)
{
    QSet<QString> taken;
    for (QAbstractButton* b : buttons) {
        const QString plain = Plain_Text(b->text());
        const qsizetype at = mnemonicPlace(plain, taken);
        if (at >= 0)
            taken.insert(plain[at].toLower());
        b->setText(withMnemonic(plain, at));
    }
}

void Mark_Focus(QWidget* widget)
{
    if (widget->property("focusMark").toBool())
        return;
    widget->setProperty("focusMark", true);
    new FocusMark(widget);
}

void Set_Default_Button(QPushButton* button)
{
    button->setAutoDefault(true);
    button->setDefault(true);
}

void Remember_Dialog_Positions(QWidget* owner)
{
    for (QDialog* d : owner->findChildren<QDialog*>()) {
        if (!d->findChild<QObject*>("PositionMemory", Qt::FindDirectChildrenOnly))
            new PositionMemory(d);
    }
}

void Remember_Dialog_Position(QDialog* dialog)
{
    if (!dialog->findChild<QObject*>("PositionMemory", Qt::FindDirectChildrenOnly))
        new PositionMemory(dialog);
    Remember_Dialog_Positions(dialog);
}

} // namespace fabrello::ui
