#pragma once
// Small pieces shared by the dialogs: text conversion, the title area with the
// product code, link labels and labels that act on a click or a key.
#include <QLabel>
#include <QPixmap>
#include <QString>

#include <string>
#include <string_view>

class QWidget;
class QHBoxLayout;
class QHeaderView;
class QPushButton;
class QLineEdit;
class QToolButton;

namespace fabrello::ui {

inline QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string ss(const QString& s)
{
    return s.toStdString();
}

// A label with a name, in the given parent.
QLabel* Make_Label(QWidget* parent, const char* name, const QString& text = {});

// A push button with a name. Enter presses it while it has the focus (in a
// dialog and in the main window alike); the dialog's default button, which
// Enter presses from elsewhere, is chosen with Set_Default_Button.
QPushButton* Make_Button(QWidget* parent, const char* name, const QString& text = {});

// The OK / Cancel row at the foot of a dialog: the two buttons Btn_OK and
// Btn_Cancel, right-aligned in that order, OK the default button.
QHBoxLayout* Make_Ok_Cancel_Row(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel);

// The large product code label L_SW_Code and the description label L_SW_Desc of
// every window's title area.
QLabel* Make_Code_Label(QWidget* parent);
QLabel* Make_Desc_Label(QWidget* parent);

// The width a section of 'header' needs to show 'text' whole, with the
// margins the style draws around a header's text.
int Header_Text_Width(const QHeaderView* header, const QString& text);

// The maker's mark: a blue square with a white letter, 'side' pixels wide.
QPixmap Maker_Logo(int side);

// The text of a link label: 'text' shown as a link to 'address'.
QString Link_Text(const QString& text, std::string_view address);

// The show-password toggle's tool tip.
inline constexpr int Message_Show_Password = 48;

// Makes 'edit' a password field (dots) and returns a small check button named
// 'name', beside it in the same parent, that shows the text while it is down.
// It is a tab stop of its own after the field; Space toggles it.
QToolButton* Make_Password_Toggle(QLineEdit* edit, const char* name);

// A label that can be clicked, and reached with Tab and chosen with Enter or
// Space: the language slots (flag picture and name), the about box's link.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent, const char* name);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace fabrello::ui
