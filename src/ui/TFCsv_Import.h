#pragma once
// The preview of a CSV import, shown before anything changes: the entries the
// file adds, those it replaces and every refused row with its line and
// reason. The user imports all or nothing: Import is offered only when no row
// is refused. Step 3 and Step 4 each show it for their own list.
#include "shell/ImportPreview.h"
#include "ui/UiContext.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace fabrello::ui {

class TFCsv_Import : public QDialog {
public:
    TFCsv_Import(UiContext& ctx, QWidget* parent);

    // Shows 'preview' under the title 'titleMessage' (a message-table index);
    // true when the user chose Import.
    bool Execute(const shell::ImportPreview& preview, int titleMessage);

    QTableWidget* ASG_Preview;
    QLabel* L_Summary;
    QPushButton* Btn_OK;     // "Import"
    QPushButton* Btn_Cancel;

private:
    void Set_Lang(int titleMessage);
    UiContext& m_ctx;
};

// The Export and Import entries of Step 3 and Step 4, below their window:
// the file dialogs, the overwrite question, the file read, the preview.
// Returns the file name the user chose to export to (after the overwrite
// question), or nullopt.
std::optional<std::filesystem::path> Ask_Csv_Export_File(UiContext& ctx, QWidget* parent);
// The bytes of the file the user chose to import, or nullopt when cancelled.
// A file that cannot be read throws fabrello::Error naming it.
std::optional<std::string> Ask_Csv_Import_Bytes(UiContext& ctx, QWidget* parent);

} // namespace fabrello::ui
