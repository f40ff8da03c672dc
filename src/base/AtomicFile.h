#pragma once
// Every file the program writes goes through here: the bytes go to a temporary
// file in the target's folder, are flushed to disk, and the temporary file is
// renamed over the target. A crash or a full disk leaves the old file whole.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello {

enum class FileAccess {
    Normal,    // the usual permissions (0666 less the umask)
    OwnerOnly  // readable and writable by the owner only (0600): files holding secrets
};

// Writes 'bytes' to 'path' atomically; throws fabrello::Error naming the file on failure.
void Write_File_Atomic(const std::filesystem::path& path, std::string_view bytes,
                       FileAccess access = FileAccess::Normal);

// Several files replaced together: all are written to temporary files first and
// only renamed once every one of them was written. If any write fails, none of
// the targets is touched. Throws fabrello::Error on failure.
struct PendingFile {
    std::filesystem::path path;
    std::string bytes;
};
void Write_Files_Atomic(const std::vector<PendingFile>& files,
                        FileAccess access = FileAccess::Normal);

// Reads a whole file; returns false when it cannot be opened or read.
bool Read_File(const std::filesystem::path& path, std::string& out);

} // namespace fabrello
