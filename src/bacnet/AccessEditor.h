#pragma once
// What the BACnet access editor does, without its controls: the two tables,
// which table the row clipboard was filled from, the row operations of the
// buttons, the Length preset and the OK path (checks, the question about rows
// that would be lost, the file).
#include "bacnet/AccessTables.h"
#include "base/GridSnapshot.h"
#include "base/Prompter.h"
#include "shell/MessageTable.h"
#include "shell/Workspace.h"

namespace fabrello::bacnet {

enum class AccessPage { Read, Write };

class AccessEditor {
public:
    AccessTables tables;
    bool Do_Copy_Read = false;
    bool Do_Copy_Write = false;
    int NByte_IN = kBacnetArrayBytes;
    int NByte_OUT = kBacnetArrayBytes;

    TextGrid& table(AccessPage page) { return page == AccessPage::Read ? tables.read : tables.write; }

    // Each showing: sizes, Desc_Lenght from ParGen.xml, empty tables, then
    // BACnet_Slave.xml when it exists. Throws fabrello::Error on a faulty file.
    // What was read is kept to tell later whether the tables were changed.
    void Load(const shell::Workspace& workspace);

    // Whether a cell of either table differs from what the last Load or Save left.
    bool Is_Change() const { return m_loaded.Differs({&tables.read, &tables.write}); }
    // Cancel, Escape or the close box: true when the dialog may close. With
    // changes it asks first (message 1241, No is the default).
    bool Cancel_May_Close(Prompter& prompter, const shell::MessageTable& m) const;

    // Asks message 1960 followed by the row number; on Yes deletes the row.
    bool Delete_Row(AccessPage page, int row, Prompter& prompter, const shell::MessageTable& m);
    void Insert_Row(AccessPage page, int row);
    void Copy_Row(AccessPage page, int row);
    bool Paste_Row(AccessPage page, int row, Prompter& prompter, const shell::MessageTable& m);
    // A Data Type was chosen from the list in 'row' of the page's table.
    void Data_Type_Chosen(AccessPage page, int row);

    bool Controllo_dati(Prompter& prompter, const shell::MessageTable& m) const;

    // Saving keeps only the rows above the first blank Data Type. When either
    // table holds something below that point, asks (Yes/No) whether to save
    // anyway. Returns false on No.
    bool Confirm_Unsaved_Rows(Prompter& prompter, const shell::MessageTable& m) const;

    // The OK button: checks, the question above, then the file. Returns true when
    // the file was written (the dialog closes), false when the dialog stays open.
    // Throws fabrello::Error when the file cannot be written.
    bool Save(const std::filesystem::path& file, Prompter& prompter, const shell::MessageTable& m);

private:
    void keepLoaded() { m_loaded.Keep({&tables.read, &tables.write}); }
    GridSnapshot m_loaded; // both tables after the last Load or Save
};

} // namespace fabrello::bacnet
