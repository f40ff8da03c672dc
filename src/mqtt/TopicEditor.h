#pragma once
// What the topic editor does, without its controls: the two tables, which table
// the row clipboard was filled from, the row operations of the buttons, and the
// OK path (checks, the question about rows that would be lost, the file).
#include "base/GridSnapshot.h"
#include "base/Prompter.h"
#include "mqtt/TopicTables.h"
#include "shell/MessageTable.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fabrello::mqtt {

enum class TopicPage { Publish, Subscribe };

class TopicEditor {
public:
    TopicTables tables;
    bool Do_Copy_Pub = false;
    bool Do_Copy_Sub = false;
    int Byte_IN = kDataArrayBytes;
    int Byte_OUT = kDataArrayBytes;

    // A row of one table, for the dialog to make current.
    struct Place {
        TopicPage page;
        int row;
    };
    // Where the last Save stopped with the dialog left open: the row that failed
    // the checks, or the first row after the used ones of the table whose
    // question about lost rows was answered No. Empty after a save and when
    // the file could not be written.
    std::optional<Place> Stopped_At;

    TextGrid& table(TopicPage page) { return page == TopicPage::Publish ? tables.pub : tables.sub; }

    // Each showing: sizes, empty tables, then the file when it exists. Throws
    // fabrello::Error on a faulty file (the rows read before the fault stay).
    // What was read is kept to tell later whether the tables were changed.
    void Load(const std::filesystem::path& file);

    // Whether a cell of either table differs from what the last Load or Save left.
    bool Is_Change() const;
    // Cancel, Escape or the close box: true when the dialog may close. With
    // changes it asks first (message 1477, No is the default).
    bool Cancel_May_Close(Prompter& prompter, const shell::MessageTable& m) const;

    // Asks message 1423 followed by the row number; on Yes deletes the row.
    bool Delete_Row(TopicPage page, int row, Prompter& prompter, const shell::MessageTable& m);
    void Insert_Row(TopicPage page, int row);
    void Copy_Row(TopicPage page, int row);
    bool Paste_Row(TopicPage page, int row, Prompter& prompter, const shell::MessageTable& m);

    bool Controllo_dati(Prompter& prompter, const shell::MessageTable& m) const;

    // Saving keeps only the rows above the first blank Topic. When either table
    // holds something below that point, asks (Yes/No) whether to save anyway.
    // Returns false on No, with the first row after the used ones of that table
    // in 'stoppedAt' when given.
    bool Confirm_Unsaved_Rows(Prompter& prompter, const shell::MessageTable& m,
                              std::optional<Place>* stoppedAt = nullptr) const;

    // The OK button: checks, the question above, then the file. Returns true when
    // the file was written (the dialog closes), false when the dialog stays open.
    // Throws fabrello::Error when the file cannot be written.
    bool Save(const std::filesystem::path& file, Prompter& prompter, const shell::MessageTable& m);

private:
    void keepLoaded() { m_loaded.Keep({&tables.pub, &tables.sub}); }
    GridSnapshot m_loaded; // both tables after the last Load or Save
};

} // namespace fabrello::mqtt
