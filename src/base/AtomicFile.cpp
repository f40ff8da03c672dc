#include "base/AtomicFile.h"

#include "base/Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fabrello {
namespace {

std::string errnoText(int err)
{
    return std::strerror(err);
}

// Writes to a fresh temporary file beside 'path' and returns its name.
std::filesystem::path writeTemp(const std::filesystem::path& path, std::string_view bytes,
                                FileAccess access)
{
    std::filesystem::path dir = path.parent_path();
    if (dir.empty())
        dir = ".";
    std::string pattern = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw Error("Cannot write the file " + path.string() + ": " + errnoText(errno));
    // mkstemp creates 0600; give ordinary files the usual permissions.
    if (access == FileAccess::Normal) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            ::unlink(pattern.c_str());
            throw Error("Cannot write the file " + path.string() + ": " + errnoText(err));
        }
        p += n;
        left -= size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(pattern.c_str());
        throw Error("Cannot write the file " + path.string() + ": " + errnoText(err));
    }
    return pattern;
}

void commit(const std::filesystem::path& temp, const std::filesystem::path& path)
{
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw Error("Cannot write the file " + path.string() + ": " + errnoText(err));
    }
}

} // namespace

void Write_File_Atomic(const std::filesystem::path& path, std::string_view bytes, FileAccess access)
{
    commit(writeTemp(path, bytes, access), path);
}

void Write_Files_Atomic(const std::vector<PendingFile>& files, FileAccess access)
{
    std::vector<std::filesystem::path> temps;
    try {
        for (const auto& f : files)
            temps.push_back(writeTemp(f.path, f.bytes, access));
    } catch (...) {
        for (const auto& t : temps)
            ::unlink(t.c_str());
        throw;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        try {
            commit(temps[i], files[i].path);
        } catch (...) {
            for (size_t j = i + 1; j < temps.size(); ++j)
                ::unlink(temps[j].c_str());
            throw;
        }
    }
}

bool Read_File(const std::filesystem::path& path, std::string& out)
{
    // A folder opens as a stream on this platform and reports an absurd size.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    in.seekg(0, std::ios::beg);
    out.resize(size_t(size));
    if (size > 0 && !in.read(out.data(), size))
        return false;
    return true;
}

} // namespace fabrello
