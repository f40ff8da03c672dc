#pragma once
// Every file the program writes goes through here. What holds for every write:
// - all or nothing: the bytes go to a temporary file in the target's folder,
//   are flushed to disk, and the temporary is renamed over the target; the
//   folder is flushed after the rename, so a write reported done survives a
//   power loss. A crash or a full disk leaves the old file whole;
// - nothing left behind: a temporary is named ".<target>.tmp-<pid>-<6 letters>";
//   the next write of the same target removes such leftovers of processes that
//   no longer run (a killed write), and only those;
// - a protected target stays: a file the user may not write, or that has no
//   write permission for anyone, is refused with an error naming it;
// - a replaced file keeps its permission bits (and, where the system lets us,
//   its owner); secrets (FileAccess::OwnerOnly) never become readable by others.
#include "base/Error.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello {

// Thrown when the new file (or set) is in place but the system could not
// confirm that it reached the disk: unlike every other failure of a write,
// the old content is gone.
class Not_Durable_Error : public Error {
public:
    using Error::Error;
};

enum class FileAccess {
    Normal,    // the usual permissions (0666 less the umask), or those of the file replaced
    OwnerOnly  // readable and writable by the owner only (0600): files holding secrets
};

// Writes 'bytes' to 'path' atomically; throws fabrello::Error naming the file on failure.
void Write_File_Atomic(const std::filesystem::path& path, std::string_view bytes,
                       FileAccess access = FileAccess::Normal);

// One file of a set, named inside the set's folder.
struct PendingFile {
    std::string name;
    std::string bytes;
    FileAccess access = FileAccess::Normal;
};

// Replaces the files of 'folder' as one set: the new files are written into a
// fresh folder beside it (".<folder>.tmp-<pid>-<6 letters>"), together with
// hard links to every other file the folder holds, and the two folders are
// exchanged in one step (renameat2 RENAME_EXCHANGE). Anyone who opens the files
// sees the old set or the new one, never a mix; a crash or a kill at any moment
// leaves one of the two sets whole. Where the file system cannot exchange, the
// old folder is first renamed aside and the new one put in its place: a crash
// between the two renames leaves no folder instead of a mixed one. The folder
// is created when missing (a symbolic link to a folder is followed and kept).
// Refused, with nothing changed: a folder or a set file that is read-only, a
// folder holding a sub-folder (it could not be carried over in one step), and
// something other than a file in a set file's place. Throws fabrello::Error.
void Write_File_Set_Atomic(const std::filesystem::path& folder, const std::vector<PendingFile>& files);

// The folder that held a set's previous files after the exchange. Removing it
// takes as long as writing the new set (one unlink per file), and nobody
// reads it any more: a caller that must answer quickly may leave it to
// Remove_Retired_File_Set, later or in another thread. Should the process end
// first, the next write of the set removes it as the leftover of a writer
// that no longer runs.
struct RetiredFileSet {
    std::filesystem::path parent; // the folder both sets live in
    std::string name;             // empty: nothing to remove
    std::vector<std::string> files;
};

// Write_File_Set_Atomic in its two steps, for a caller with other work to do
// while the new files reach the disk. Prepare writes the new set into the
// fresh folder beside the folder and flushes it (nothing current changes; the
// same refusals as Write_File_Set_Atomic); Commit exchanges the two folders
// and flushes the exchange. Nothing else may change the folder in between.
// A prepared set that is not committed is removed when the object goes.
class FileSetWrite {
public:
    FileSetWrite();
    ~FileSetWrite();
    FileSetWrite(const FileSetWrite&) = delete;
    FileSetWrite& operator=(const FileSetWrite&) = delete;

    void Prepare(const std::filesystem::path& folder, const std::vector<PendingFile>& files);
    // 'retired' (when given) receives the previous set's folder instead of its removal.
    void Commit(RetiredFileSet* retired = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Write_File_Set_Atomic that leaves the previous set's folder in 'retired'
// instead of removing it.
void Write_File_Set_Atomic(const std::filesystem::path& folder, const std::vector<PendingFile>& files,
                           RetiredFileSet& retired);
// Removes what Write_File_Set_Atomic left in 'retired' (best effort, like the
// removal of any leftover) and empties it.
void Remove_Retired_File_Set(RetiredFileSet& retired);

// Removes what writes of the set 'folder' (files named 'names') left beside it
// when their process was killed or the power failed: a prepared or retired
// set's folder, and an old folder moved aside, which is put back first when
// the folder itself is missing. The next write of the set does the same; a
// program that keeps secrets in the set calls it when it starts, so that no
// copy stays until then. Leftovers of a writer that still runs are kept.
// Best effort: never throws.
void Remove_File_Set_Leftovers(const std::filesystem::path& folder, const std::vector<std::string>& names);

// Reads a whole regular file. Returns false when it cannot be opened or read,
// or is not a regular file (a folder, a named pipe, a device: opening those
// never blocks); 'error' (when given) then says why, naming the file.
bool Read_File(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

} // namespace fabrello
