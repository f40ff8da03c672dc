/*
 * Implements the Qt file-name prompts by passing the caption, start folder and filter to
 * QFileDialog's static functions and turning an empty answer into nullopt.
 */
#include "ui/FileDialogs.h"

#include <QFileDialog>

namespace fabrello::ui {

std::optional<std::string> QtFileDialogs::Save_File_Name(QWidget* parent, const std::string& caption,
                                                         const std::string& folder,
                                                         const std::string& filter)
{
    // The overwrite question is the program's own (with its own texts), so the
    // dialog must not ask a second time.
    QString name = QFileDialog::getSaveFileName(parent, QString::fromStdString(caption),
                                                QString::fromStdString(folder),
                                                QString::fromStdString(filter), nullptr,
                                                QFileDialog::DontConfirmOverwrite);
    // QFileDialog returns an empty string when the user cancels, and the caller gets nullopt for
    // it.
    if (name.isEmpty())
        return std::nullopt;
    return name.toStdString();
}

std::optional<std::string> QtFileDialogs::Open_File_Name(QWidget* parent, const std::string& caption,
                                                         const std::string& folder,
                                                         const std::string& filter)
{
    // Uses Qt's default options, so the dialog accepts only an existing file.
    QString name = QFileDialog::getOpenFileName(parent, QString::fromStdString(caption),
                                                QString::fromStdString(folder),
                                                QString::fromStdString(filter));
    if (name.isEmpty())
        return std::nullopt;
    return name.toStdString();
}

} // namespace fabrello::ui
