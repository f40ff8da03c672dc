/*
 * Holds the state of the BACnet access editor and its button actions over the two tables in
 * AccessTables. After each Load and each successful Save, keepLoaded records both grids in
 * m_loaded so that Is_Change can compare against them. The Do_Copy flags record which page the row
 * clipboard came from, and Paste_Row treats the clipboard as valid only on that same page. Save
 * runs the checks, then the question about rows that would be lost, then the write, then takes a
 * new snapshot.
 */
#include "bacnet/AccessEditor.h"

#include "bacnet/AccessCheck.h"
#include "shell/TableHelpers.h"

namespace fabrello::bacnet {
namespace {

// These are the columns looked at when searching for content below the first blank Data Type. The
// static vector is built once.
const std::vector<int>& savedColumns()
{
    static const std::vector<int> cols = {col::Data_Type, col::Eng_Unit, col::Position,
                                          col::Bit,       col::Length,   col::Swap,
                                          col::Mnemonic};
    return cols;
}

} // namespace

void AccessEditor::Load(const shell::Workspace& workspace)
{
    // The sizes and both copy flags are reset, so a row copied during an earlier showing is not
    // pasted as valid.
    NByte_IN = kBacnetArrayBytes;
    NByte_OUT = kBacnetArrayBytes;
    Do_Copy_Read = false;
    Do_Copy_Write = false;
    // A faulty file leaves the rows read before the fault: those are what the
    // user sees and what a change is measured against.
    struct Keep {
        AccessEditor* e;
        // The destructor runs on a normal return and also while a throw from Load_Access_Tables
        // unwinds, so the snapshot is taken on both paths.
        ~Keep() { e->keepLoaded(); }
    } keep{this};
    Load_Access_Tables(workspace.ParGen_File, workspace.BACnet_Slave_File, tables);
}

bool AccessEditor::Cancel_May_Close(Prompter& prompter, const shell::MessageTable& m) const
{
    // Without changes the dialog closes with no question.
    return !Is_Change() || prompter.Ask_Discard(m.Text(1241));
}

bool AccessEditor::Delete_Row(AccessPage page, int row, Prompter& prompter,
                              const shell::MessageTable& m)
{
    if (!prompter.Ask_Discard(m.Text(1960) + std::to_string(row)))
        return false;
    // Reached only after Yes.
    shell::Grid_Delete_Row(table(page), row);
    return true;
}

void AccessEditor::Insert_Row(AccessPage page, int row)
{
    shell::Grid_Insert_Row(table(page), row, false);
}

void AccessEditor::Copy_Row(AccessPage page, int row)
{
    shell::Grid_Copy_Row(table(page), row);
    // Exactly one flag is true after a copy, so copying on one page makes the other page's paste
    // invalid.
    Do_Copy_Read = page == AccessPage::Read;
    Do_Copy_Write = page == AccessPage::Write;
}

bool AccessEditor::Paste_Row(AccessPage page, int row, Prompter& prompter,
                             const shell::MessageTable& m)
{
    // Only a clipboard filled from this same page counts as valid.
    const bool valid = page == AccessPage::Read ? Do_Copy_Read : Do_Copy_Write;
    return shell::Grid_Paste_Row(table(page), row, valid, prompter, m);
}

void AccessEditor::Data_Type_Chosen(AccessPage page, int row)
{
    // Only the write table has a Length preset. A choice on the read page changes nothing.
    if (page == AccessPage::Write)
        Write_Data_Type_Chosen(tables.write, row);
}

bool AccessEditor::Controllo_dati(Prompter& prompter, const shell::MessageTable& m) const
{
    return bacnet::Controllo_dati(tables, m, prompter, NByte_IN, NByte_OUT);
}

bool AccessEditor::Confirm_Unsaved_Rows(Prompter& prompter, const shell::MessageTable& m) const
{
    struct Page {
        const TextGrid& grid;
        int head;
    };
    const Page pages[] = {{tables.read, 1961}, {tables.write, 1962}};
    for (const Page& p : pages) {
        // A 0 result means this page has nothing below its first blank Data Type, so the page is
        // skipped.
        if (shell::Grid_First_Unsaved_Row(p.grid, col::Data_Type, savedColumns()) == 0)
            continue;
        const int used = Used_Access_Rows(p.grid);
        // The read page is asked about first. A No on either page stops the save, and the message
        // gives the number of rows that would be kept.
        if (!prompter.Ask_Discard(m.Text(p.head) + std::to_string(used) + m.Text(1963)))
            return false;
    }
    return true;
}

bool AccessEditor::Save(const std::filesystem::path& file, Prompter& prompter,
                        const shell::MessageTable& m)
{
    // Invalid rows are rejected before the user is asked anything.
    if (!Controllo_dati(prompter, m))
        return false;
    if (!Confirm_Unsaved_Rows(prompter, m))
        return false;
    Save_Access_File(file, tables);
    // Runs only after the write succeeded, so a throw from Save_Access_File leaves Is_Change
    // reporting the unsaved edits.
    keepLoaded();
    return true;
}

} // namespace fabrello::bacnet
