#pragma once
// What every window of the program gives its user from the keyboard and on
// the screen, in one place so that each dialog only names its controls:
// mnemonics (Alt + letter) that do not collide, a visible mark on tab stops
// that draw no focus of their own, the default button, and dialogs that
// reopen where the user left them.
#include <QList>
#include <QString>

class QAbstractButton;
class QPushButton;
class QWidget;

class QDialog;

namespace fabrello::ui {

// The text a button shows: its caption without the mnemonic marker ("&Open"
// shows "Open", "R&&D" shows "R&D").
QString Plain_Text(const QString& caption);

// Gives each button a mnemonic of its own: the first letter of a word of its
// caption that no button before it took, else any such letter; a caption
// without a free letter stays without one. A mnemonic a caption already has
// is dropped first, so running it again after Set_Lang is safe.
void Assign_Mnemonics(const QList<QAbstractButton*>& buttons);

// A frame drawn around 'widget' while it has the focus, for tab stops whose
// style draws none (labels that act as links or buttons, scroll areas).
// Widgets so marked carry the property "focusMark".
void Mark_Focus(QWidget* widget);

// Makes 'button' the button Enter presses from anywhere in its dialog (an
// edit field included); a push button that has the focus takes Enter itself.
void Set_Default_Button(QPushButton* button);

// Every dialog below 'owner' (its own children and theirs) opens at the
// place where the user last left it; the first showing is centred on the
// owner as usual.
void Remember_Dialog_Positions(QWidget* owner);
// The same for one dialog and the dialogs below it.
void Remember_Dialog_Position(QDialog* dialog);

} // namespace fabrello::ui
