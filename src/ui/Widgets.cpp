/*
 * Builds the small widgets the dialogs share: named labels and buttons, the OK/Cancel row, the
 * bold product-code and description labels, a painted logo and eye icon, the show toggle of a
 * password field, link text, and ClickLabel, a label that emits clicked on a mouse click or a key.
 * Each builder sets the object name it is given on the widget it makes.
 */
#include "ui/Widgets.h"

#include "shell/ProductIdentity.h"
#include "ui/WindowRules.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPalette>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace fabrello::ui {

QLabel* Make_Label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* Make_Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With auto-default, a focused button takes Return.
    b->setAutoDefault(true);
    return b;
}

QHBoxLayout* Make_Ok_Cancel_Row(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    ok = Make_Button(dialog, "Btn_OK");
    cancel = Make_Button(dialog, "Btn_Cancel");
    // OK is the default button; the stretch in front of the buttons pushes both to the right edge.
    Set_Default_Button(ok);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QLabel* Make_Code_Label(QWidget* parent)
{
    QLabel* l = Make_Label(parent, "L_SW_Code", qs(shell::ProductIdentity::Product_Code));
    QFont f = l->font();
    f.setPointSize(20);
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0x1f, 0x4e, 0x8c));
    l->setPalette(pal);
    return l;
}

QLabel* Make_Desc_Label(QWidget* parent)
{
    QLabel* l = Make_Label(parent, "L_SW_Desc");
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

int Header_Text_Width(const QHeaderView* header, const QString& text)
{
    // The text's width plus the header margin on both sides.
    return header->fontMetrics().horizontalAdvance(text)
           + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

QPixmap Maker_Logo(int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    // The corner radius and the letter size scale with the side: side 48 gives radius 8 and a
    // 32-pixel letter.
    p.drawRoundedRect(QRectF(0, 0, side, side), side / 6.0, side / 6.0);
    QFont f;
    f.setBold(true);
    f.setPixelSize(side * 2 / 3);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, "C");
    return pm;
}

namespace {

// An open eye: the picture of the show-password toggle.
QIcon eyeIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1.5));
    QPainterPath lid;
    // Two quadratic curves from (1, 8) to (15, 8), one bowed up and one bowed down, outline the
    // lid; a filled circle of radius 2.5 at the centre is the pupil.
    lid.moveTo(1, 8);
    lid.quadTo(8, 1, 15, 8);
    lid.quadTo(8, 15, 1, 8);
    p.drawPath(lid);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    return QIcon(pm);
}

} // namespace

QToolButton* Make_Password_Toggle(QLineEdit* edit, const char* name)
{
    edit->setEchoMode(QLineEdit::Password);
    // The button is a child of the edit's parent and is placed in no layout here. The field starts
    // hidden and shows its text only while the button is checked.
    auto* b = new QToolButton(edit->parentWidget());
    b->setObjectName(name);
    b->setCheckable(true);
    b->setIcon(eyeIcon());
    b->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(b, &QToolButton::toggled, edit, [edit](bool show) {
        edit->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    });
    return b;
}

QString Link_Text(const QString& text, std::string_view address)
{
    // Both parts are HTML-escaped, so "A & B" shows as written and a quote in the address cannot
    // end the href.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(qs(address).toHtmlEscaped(), text.toHtmlEscaped());
}

ClickLabel::ClickLabel(QWidget* parent, const char* name) : QLabel(parent)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    Mark_Focus(this);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release over the label counts, so pressing and moving off the label
    // before letting go emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void ClickLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space) {
        // These keys are consumed; any other key goes to QLabel.
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace fabrello::ui
