/*
 * Holds the topic editor's behaviour over its two grids: loading and saving the file, the row
 * buttons, and change detection against a snapshot. The snapshot is taken after every Load, even
 * one that throws, and after every successful Save. The copy flags record which table the row
 * clipboard was filled from, so a paste is offered as valid only in that same table. Save runs the
 * checks first, then the question about rows that would be lost, then writes the file and
 * refreshes the snapshot.
 */
#include "mqtt/TopicEditor.h"

#include "mqtt/TopicCheck.h"
#include "shell/TableHelpers.h"

namespace fabrello::mqtt {

void TopicEditor::Load(const std::filesystem::path& file)
{
    // Each Load starts from the default byte sizes and an empty clipboard state.
    Byte_IN = kDataArrayBytes;
    Byte_OUT = kDataArrayBytes;
    Do_Copy_Pub = false;
    Do_Copy_Sub = false;
    // A faulty file leaves the rows read before the fault: those are what the
    // user sees and what a change is measured against.
    struct Keep {
        TopicEditor* e;
        ~Keep() { e->keepLoaded(); }
    } keep{this};
    Load_Topic_File(file, tables);
}

bool TopicEditor::Is_Change() const
{
    return m_loaded.Differs({&tables.pub, &tables.sub});
}

bool TopicEditor::Cancel_May_Close(Prompter& prompter, const shell::MessageTable& m) const
{
    // Without changes the dialog closes without asking.
    return !Is_Change() || prompter.Ask_Discard(m.Text(1477));
}

bool TopicEditor::Delete_Row(TopicPage page, int row, Prompter& prompter,
                             const shell::MessageTable& m)
{
    // The question ends with the row number, and nothing is deleted when it is refused.
    if (!prompter.Ask_Discard(m.Text(1423) + std::to_string(row)))
        return false;
    shell::Grid_Delete_Row(table(page), row);
    return true;
}

void TopicEditor::Insert_Row(TopicPage page, int row)
{
    shell::Grid_Insert_Row(table(page), row, false);
}

void TopicEditor::Copy_Row(TopicPage page, int row)
{
    shell::Grid_Copy_Row(table(page), row);
    // Copying in one table clears the other table's flag, so a paste there is passed as not valid.
    Do_Copy_Pub = page == TopicPage::Publish;
    Do_Copy_Sub = page == TopicPage::Subscribe;
}

bool TopicEditor::Paste_Row(TopicPage page, int row, Prompter& prompter,
                            const shell::MessageTable& m)
{
    const bool valid = page == TopicPage::Publish ? Do_Copy_Pub : Do_Copy_Sub;
    return shell::Grid_Paste_Row(table(page), row, valid, prompter, m);
}

bool TopicEditor::Controllo_dati(Prompter& prompter, const shell::MessageTable& m) const
{
    return mqtt::Controllo_dati(tables, m, prompter, Byte_IN, Byte_OUT);
}

bool TopicEditor::Confirm_Unsaved_Rows(Prompter& prompter, const shell::MessageTable& m,
                                       std::optional<Place>* stoppedAt) const
{
    struct Page {
        TopicPage page;
        const TextGrid& grid;
        int keyColumn;
        const std::vector<int>& cols;
        int head;
    };
    // Each page carries its key column, its saved columns and the message number that opens its
    // question.
    const Page pages[] = {{TopicPage::Publish, tables.pub, pub::Topic, Publish_Saved_Columns(), 1474},
                          {TopicPage::Subscribe, tables.sub, sub::Topic, Subscribe_Saved_Columns(), 1475}};
    for (const Page& p : pages) {
        // A result of 0 from Grid_First_Unsaved_Row is taken as nothing to lose on that page.
        if (shell::Grid_First_Unsaved_Row(p.grid, p.keyColumn, p.cols) == 0)
            continue;
        const int used = Used_Topic_Rows(p.grid);
        // The publish page is asked first, and the first No stops the save. The question reads as
        // the head message, the used-row count, then message 1476.
        if (!prompter.Ask_Discard(m.Text(p.head) + std::to_string(used) + m.Text(1476))) {
            if (stoppedAt)
                *stoppedAt = Place{p.page, used + 1};
            return false;
        }
    }
    return true;
}

bool TopicEditor::Save(const std::filesystem::path& file, Prompter& prompter,
                       const shell::MessageTable& m)
{
    // Cleared first, so it stays empty after a successful save and when writing the file throws.
    Stopped_At.reset();
    // The byte sizes set for this editor bound the checks. A failure makes the failing row
    // current.
    if (auto failure = Find_Topic_Failure(tables, m, Byte_IN, Byte_OUT)) {
        prompter.Error(failure->text);
        Stopped_At = Place{failure->publish ? TopicPage::Publish : TopicPage::Subscribe, failure->row};
        return false;
    }
    if (!Confirm_Unsaved_Rows(prompter, m, &Stopped_At))
        return false;
    Save_Topic_File(file, tables);
    // Not reached when Save_Topic_File throws, so Is_Change keeps comparing against the last good
    // state.
    keepLoaded();
    return true;
}

} // namespace fabrello::mqtt
