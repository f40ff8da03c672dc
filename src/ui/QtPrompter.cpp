/*
 * Builds and runs one modal QMessageBox per call for the Prompter interface: Show and
 * Show_Default_No both forward to show and differ only in whether No is the default button. The
 * icon and title follow the box kind, and the button captions are read from the message table on
 * every call. Mnemonics are assigned in the order the buttons were added. After exec the clicked
 * button is mapped back to an Answer, and closing the window counts as pressing the escape button.
 */
#include "ui/QtPrompter.h"

#include "shell/MessageTable.h"
#include "ui/WindowRules.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace fabrello::ui {

Answer QtPrompter::Show(BoxKind kind, BoxButtons buttons, const std::string& text)
{
    return show(kind, buttons, text, false);
}

Answer QtPrompter::Show_Default_No(BoxKind kind, BoxButtons buttons, const std::string& text)
{
    return show(kind, buttons, text, true);
}

Answer QtPrompter::show(BoxKind kind, BoxButtons buttons, const std::string& text, bool defaultNo)
{
    const auto& m = m_messages;
    // The active window is the parent, so the box stacks over whatever window the user is working
    // in.
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName("MessageBox");
    switch (kind) {
    case BoxKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(qs(m[Message_Box_Title_Error]));
        break;
    case BoxKind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(qs(m[Message_Box_Title_Warning]));
        break;
    case BoxKind::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(qs(m[Message_Box_Title_Information]));
        break;
    case BoxKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(qs(m[Message_Box_Title_Confirm]));
        break;
    }
    box.setText(qs(text));

    QList<QAbstractButton*> order;
    // Creates a standard button so that box.button(which) finds it again after exec, replaces its
    // caption, names it Btn_OK, Btn_Yes, Btn_No or Btn_Cancel, and records it in 'order' for the
    // mnemonics.
    auto add = [&](QMessageBox::StandardButton which, int message) {
        QPushButton* b = box.addButton(which);
        b->setText(qs(m[message]));
        b->setObjectName(QStringLiteral("Btn_%1").arg(which == QMessageBox::Ok    ? "OK"
                                                      : which == QMessageBox::Yes ? "Yes"
                                                      : which == QMessageBox::No  ? "No"
                                                                                  : "Cancel"));
        order.push_back(b);
        return b;
    };
    switch (buttons) {
    case BoxButtons::Ok:
        box.setDefaultButton(add(QMessageBox::Ok, Message_Button_OK));
        box.setEscapeButton(box.button(QMessageBox::Ok));
        break;
    case BoxButtons::YesNo: {
        QPushButton* yes = add(QMessageBox::Yes, Message_Button_Yes);
        QPushButton* no = add(QMessageBox::No, Message_Button_No);
        // defaultNo only moves the Enter default; Escape still answers No here and Cancel in the
        // three-button case.
        box.setDefaultButton(defaultNo ? no : yes);
        box.setEscapeButton(no);
        break;
    }
    case BoxButtons::YesNoCancel: {
        QPushButton* yes = add(QMessageBox::Yes, Message_Button_Yes);
        QPushButton* no = add(QMessageBox::No, Message_Button_No);
        QPushButton* cancel = add(QMessageBox::Cancel, Message_Button_Cancel);
        box.setDefaultButton(defaultNo ? no : yes);
        box.setEscapeButton(cancel);
        break;
    }
    }
    Assign_Mnemonics(order);

    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    // Each button set assigns an escape button, so 'clicked' is never null after this.
    if (!clicked) // closed without a button: as Escape
        clicked = box.escapeButton();
    if (clicked == box.button(QMessageBox::Yes))
        return Answer::Yes;
    if (clicked == box.button(QMessageBox::No))
        return Answer::No;
    if (clicked == box.button(QMessageBox::Ok))
        return Answer::Ok;
    // What is left is the Cancel button; an Ok box answers Ok in any case.
    return buttons == BoxButtons::Ok ? Answer::Ok : Answer::Cancel;
}

} // namespace fabrello::ui
