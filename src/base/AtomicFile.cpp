#include "base/AtomicFile.h"

#include "base/Error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fabrello {
namespace {

namespace fs = std::filesystem;

std::string errnoText(int err)
{
    return std::strerror(err);
}

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // Closes and reports the result: on some file systems close() is where a
    // failed write shows.
    int close()
    {
        int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

// Temporaries carry the target's name (cut so that the whole name stays within
// the system's 255 bytes), the writer's process id and six random letters.
constexpr size_t kMaxNameInTemp = 200;
// A set's old folder, while it is moved aside, is marked ".old-" instead.
constexpr const char* kTempMark = ".tmp-";
constexpr const char* kAsideMark = ".old-";

std::string tempPrefix(const std::string& target, const char* mark = kTempMark)
{
    return "." + target.substr(0, std::min(target.size(), kMaxNameInTemp)) + mark;
}

std::string randomLetters()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[6];
    if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != ssize_t(sizeof raw)) {
        static unsigned counter = 0;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long x = (unsigned long)now.tv_nsec * 2654435761u + ++counter;
        for (auto& b : raw) {
            b = (unsigned char)x;
            x = x * 6364136223846793005ul + 1442695040888963407ul;
            b ^= (unsigned char)(x >> 33);
        }
    }
    std::string s;
    for (unsigned char b : raw)
        s += alphabet[b % (sizeof alphabet - 1)];
    return s;
}

std::string tempName(const std::string& target, const char* mark = kTempMark)
{
    return tempPrefix(target, mark) + std::to_string(::getpid()) + "-" + randomLetters();
}

// The process id in a temporary's name made for 'target', or 0 when 'entry' is
// not one of ours.
pid_t leftoverPid(std::string_view entry, const std::string& prefix)
{
    if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix)
        return 0;
    std::string_view rest = entry.substr(prefix.size());
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9)
        return 0;
    long pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    std::string_view letters = rest.substr(dash + 1);
    if (letters.size() != 6)
        return 0;
    for (char c : letters)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return 0;
    return pid_t(pid);
}

// A writer that no longer runs cannot come back for its temporary. A process
// of another user (EPERM) still runs.
bool writerGone(pid_t pid)
{
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::vector<std::string> entriesOf(int dirFd)
{
    std::vector<std::string> names;
    int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir);
    while (dirent* e = ::readdir(dir)) {
        std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    ::closedir(dir);
    return names;
}

bool isSetName(const std::string& name, const std::vector<PendingFile>& files)
{
    return std::any_of(files.begin(), files.end(), [&](const PendingFile& f) { return f.name == name; });
}

// Removes a set folder that is no longer needed (the old set after the
// exchange, or an unfinished new one): the set's files and the hard links to
// files that also live in the current folder. Anything else, and the folder
// with it, stays: it is nothing this writer made.
void removeSetFolder(int parentFd, const std::string& name, const std::vector<PendingFile>& files)
{
    Fd fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return;
    for (const std::string& e : entriesOf(fd.get())) {
        struct stat st{};
        if (::fstatat(fd.get(), e.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (isSetName(e, files) || st.st_nlink > 1)
            ::unlinkat(fd.get(), e.c_str(), 0);
    }
    fd.reset();
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

// Tidies up after writes of 'target' that were killed: removes our temporaries
// (files, or set folders when 'files' is given) whose writer no longer runs.
// Best effort: what cannot be removed stays for the next write.
void removeLeftovers(int dirFd, const std::string& target, const std::vector<PendingFile>* files)
{
    const std::string prefix = tempPrefix(target);
    const std::string asidePrefix = tempPrefix(target, kAsideMark);
    std::vector<std::string> names = entriesOf(dirFd);
    if (files) {
        // A set writer killed between its two renames left no folder and the
        // old one aside: put it back first, so that the files it carried stay.
        struct stat st{};
        if (::fstatat(dirFd, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            for (const std::string& e : names)
                if (writerGone(leftoverPid(e, asidePrefix))
                    && ::renameat(dirFd, e.c_str(), dirFd, target.c_str()) == 0)
                    break;
        }
    }
    for (const std::string& e : names) {
        if (!writerGone(leftoverPid(e, prefix)) && !(files && writerGone(leftoverPid(e, asidePrefix))))
            continue;
        struct stat st{};
        if (::fstatat(dirFd, e.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!files && S_ISREG(st.st_mode))
            ::unlinkat(dirFd, e.c_str(), 0);
        else if (files && S_ISDIR(st.st_mode))
            removeSetFolder(dirFd, e, *files);
    }
}

// A target the user protected: no write permission for anyone (the superuser
// included, who would otherwise pass every check), or none for this user.
bool protectedTarget(int dirFd, const std::string& name, const struct stat& st)
{
    if ((st.st_mode & 0222) == 0)
        return true;
    return ::faccessat(dirFd, name.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
}

// Creates a fresh temporary file for 'target' in 'dirFd'; 'mode' before the umask.
Fd createTemp(int dirFd, const std::string& target, mode_t mode, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = tempName(target);
        int fd = ::openat(dirFd, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0)
            return Fd(fd);
        if (errno != EEXIST)
            return Fd();
    }
    errno = EEXIST;
    return Fd();
}

// The replaced file's owner (where the system allows it) and permission bits;
// a secret keeps only the owner's bits.
void keepOwnerAndMode(int fd, const struct stat& old, FileAccess access)
{
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        // Only the superuser may give a file away; for others the new file is theirs.
        [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    mode_t mode = old.st_mode & 0777;
    if (access == FileAccess::OwnerOnly)
        mode &= 0700;
    if (::fchmod(fd, mode) != 0)
        throw errno;
}

// Writes all of 'bytes'; throws the errno of a failure.
void writeAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw errno;
        }
        p += n;
        left -= size_t(n);
    }
}

// Writes, flushes and closes; throws the errno of the first failure.
void writeAndClose(Fd& fd, std::string_view bytes)
{
    writeAll(fd.get(), bytes);
    if (::fsync(fd.get()) != 0)
        throw errno;
    if (fd.close() != 0)
        throw errno;
}

// Flushes every file of 'fds' and returns each one's errno (0: on disk). The
// system is first told to start writing all of them, so their blocks go to
// the disk together and the first flush's commit of the file system's journal
// carries the others' entries too: the later flushes find their work done,
// and a set of files reaches the disk in about the time of one. (Where the
// hint is not supported the flushes simply do all the work.)
std::vector<int> syncTogether(const std::vector<int>& fds)
{
    for (int fd : fds)
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    std::vector<int> errors(fds.size(), 0);
    for (size_t i = 0; i < fds.size(); ++i)
        if (::fsync(fds[i]) != 0)
            errors[i] = errno;
    return errors;
}

// Flushes a folder's entries (a rename is durable only once its folder is).
// File systems that cannot flush a folder say EINVAL: nothing more can be done there.
int syncFolder(int dirFd)
{
    if (::fsync(dirFd) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

// The folder a path names, without a trailing separator, "." or "..".
fs::path folderPath(const fs::path& path)
{
    fs::path p = path;
    if (!p.has_filename())
        p = p.parent_path();
    if (p.empty() || p.filename() == "." || p.filename() == "..") {
        std::error_code ec;
        p = fs::absolute(p.empty() ? fs::path(".") : p, ec).lexically_normal();
        if (!p.has_filename())
            p = p.parent_path();
    }
    return p;
}

} // namespace

void Write_File_Atomic(const fs::path& path, std::string_view bytes, FileAccess access)
{
    const std::string shown = path.string();
    auto cannot = [&](int err) { return Error("Cannot write the file " + shown + ": " + errnoText(err)); };
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        throw Error("Cannot write the file " + shown + ": the path names a folder");
    fs::path dir = path.parent_path();
    if (dir.empty())
        dir = ".";

    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd)
        throw cannot(errno);
    removeLeftovers(dirFd.get(), name, nullptr);

    struct stat old{};
    const bool exists = ::fstatat(dirFd.get(), name.c_str(), &old, 0) == 0;
    if (!exists && errno != ENOENT)
        throw cannot(errno);
    if (exists && !S_ISREG(old.st_mode))
        throw Error("Cannot write the file " + shown + ": something other than a file is in its place");
    if (exists && protectedTarget(dirFd.get(), name, old))
        throw Error("The file " + shown + " is read-only: it was not replaced");

    std::string temp;
    Fd fd = createTemp(dirFd.get(), name, access == FileAccess::OwnerOnly ? 0600 : 0666, temp);
    if (!fd)
        throw cannot(errno);
    try {
        if (exists)
            keepOwnerAndMode(fd.get(), old, access);
        writeAndClose(fd, bytes);
    } catch (int err) {
        fd.reset();
        ::unlinkat(dirFd.get(), temp.c_str(), 0);
        throw cannot(err);
    }
    if (::renameat(dirFd.get(), temp.c_str(), dirFd.get(), name.c_str()) != 0) {
        int err = errno;
        ::unlinkat(dirFd.get(), temp.c_str(), 0);
        throw cannot(err);
    }
    if (int err = syncFolder(dirFd.get()))
        throw Not_Durable_Error("The file " + shown + " was replaced, but the system could not confirm that it is on disk: "
                    + errnoText(err));
}

struct FileSetWrite::State {
    fs::path parent;
    std::string shown; // the folder as named in messages
    std::string base;  // the folder's name in 'parent'
    Fd parentFd;
    bool exists = false;
    std::string temp; // the prepared set's folder in 'parent'; empty: none
    std::vector<PendingFile> names; // the set's file names (no bytes)

    Error cannot(int err) const
    {
        return Error("Cannot write the files of the folder " + shown + ": " + errnoText(err));
    }

    void Prepare(const fs::path& folderArg, const std::vector<PendingFile>& files)
    {
        fs::path folder = folderPath(folderArg);
        std::error_code ec;
        // A link to the folder stays a link: the set is exchanged where it lives.
        if (fs::is_symlink(folder, ec)) {
            fs::path real = fs::canonical(folder, ec);
            if (ec)
                throw Error("Cannot write the files of the folder " + folder.string() + ": " + ec.message());
            folder = real;
        }
        shown = folder.string();
        base = folder.filename().string();
        parent = folder.parent_path();
        if (parent.empty())
            parent = ".";

        parentFd = Fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parentFd)
            throw cannot(errno);
        removeLeftovers(parentFd.get(), base, &files);

        // What is there now; everything that could stop the exchange is refused
        // before anything is written.
        struct stat oldFolder{};
        exists = ::fstatat(parentFd.get(), base.c_str(), &oldFolder, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT)
            throw cannot(errno);
        if (exists && !S_ISDIR(oldFolder.st_mode))
            throw Error("Cannot write the files of the folder " + shown
                        + ": something other than a folder is in its place");
        Fd oldFd;
        std::vector<std::string> carried;
        std::vector<struct stat> oldStat(files.size());
        std::vector<bool> oldExists(files.size(), false);
        if (exists) {
            if (protectedTarget(parentFd.get(), base, oldFolder))
                throw Error("The folder " + shown + " is read-only: its files were not replaced");
            oldFd = Fd(::openat(parentFd.get(), base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!oldFd)
                throw cannot(errno);
            for (size_t i = 0; i < files.size(); ++i) {
                const std::string& name = files[i].name;
                const std::string target = (folder / name).string();
                if (::fstatat(oldFd.get(), name.c_str(), &oldStat[i], AT_SYMLINK_NOFOLLOW) != 0) {
                    if (errno != ENOENT)
                        throw Error("Cannot write the file " + target + ": " + errnoText(errno));
                    continue;
                }
                if (!S_ISREG(oldStat[i].st_mode))
                    throw Error("Cannot write the file " + target + ": something other than a file is in its place");
                if (protectedTarget(oldFd.get(), name, oldStat[i]))
                    throw Error("The file " + target + " is read-only: it was not replaced");
                oldExists[i] = true;
            }
            for (const std::string& e : entriesOf(oldFd.get())) {
                if (isSetName(e, files))
                    continue;
                struct stat st{};
                if (::fstatat(oldFd.get(), e.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                    throw Error("Cannot write the files of the folder " + shown + ": " + e + ": " + errnoText(errno));
                if (S_ISDIR(st.st_mode))
                    throw Error("Cannot write the files of the folder " + shown + ": it holds the folder " + e
                                + ", which cannot be carried over with the files; move it elsewhere");
                carried.push_back(e);
            }
        }

        // The new set, complete and on disk, in a fresh folder beside the old one.
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = tempName(base);
            if (::mkdirat(parentFd.get(), temp.c_str(), exists ? 0700 : 0777) == 0)
                break;
            if (errno != EEXIST || attempt == 99)
                throw cannot(errno);
        }
        for (const PendingFile& f : files)
            names.push_back({f.name, {}});
        try {
            Fd tempFd(::openat(parentFd.get(), temp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!tempFd)
                throw cannot(errno);
            for (const std::string& e : carried)
                if (::linkat(oldFd.get(), e.c_str(), tempFd.get(), e.c_str(), 0) != 0)
                    throw Error("Cannot write the files of the folder " + shown + ": cannot carry over " + e + ": "
                                + errnoText(errno));
            // Every file written first, then all of them and the folder flushed together.
            std::vector<Fd> written;
            for (size_t i = 0; i < files.size(); ++i) {
                const PendingFile& f = files[i];
                const std::string target = (folder / f.name).string();
                Fd fd(::openat(tempFd.get(), f.name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                               f.access == FileAccess::OwnerOnly ? 0600 : 0666));
                if (!fd)
                    throw Error("Cannot write the file " + target + ": " + errnoText(errno));
                try {
                    if (oldExists[i])
                        keepOwnerAndMode(fd.get(), oldStat[i], f.access);
                    writeAll(fd.get(), f.bytes);
                } catch (int err) {
                    throw Error("Cannot write the file " + target + ": " + errnoText(err));
                }
                written.push_back(std::move(fd));
            }
            if (exists) {
                if (oldFolder.st_uid != ::geteuid() || oldFolder.st_gid != ::getegid()) {
                    [[maybe_unused]] int ignored = ::fchown(tempFd.get(), oldFolder.st_uid, oldFolder.st_gid);
                }
                if (::fchmod(tempFd.get(), oldFolder.st_mode & 07777) != 0)
                    throw cannot(errno);
            }
            std::vector<int> fds;
            for (const Fd& fd : written)
                fds.push_back(fd.get());
            fds.push_back(tempFd.get());
            const std::vector<int> errors = syncTogether(fds);
            for (size_t i = 0; i < files.size(); ++i) {
                int err = errors[i];
                if (!err && written[i].close() != 0)
                    err = errno;
                if (err)
                    throw Error("Cannot write the file " + (folder / files[i].name).string() + ": " + errnoText(err));
            }
            if (int err = errors.back(); err && err != EINVAL)
                throw cannot(err);
        } catch (...) {
            Abandon();
            throw;
        }
    }

    void Commit(RetiredFileSet* retired)
    {
        // The one step that makes the new set current.
        std::string oldSet; // where the old set is after the step
        if (!exists) {
            int rc = ::renameat2(parentFd.get(), temp.c_str(), parentFd.get(), base.c_str(), RENAME_NOREPLACE);
            if (rc != 0 && (errno == EINVAL || errno == ENOSYS))
                rc = ::renameat(parentFd.get(), temp.c_str(), parentFd.get(), base.c_str());
            if (rc != 0) {
                int err = errno;
                Abandon();
                throw cannot(err);
            }
        } else if (::renameat2(parentFd.get(), temp.c_str(), parentFd.get(), base.c_str(), RENAME_EXCHANGE) == 0) {
            oldSet = temp;
        } else if (errno == EINVAL || errno == ENOSYS) {
            // No exchange on this file system: the old folder goes aside first.
            const std::string aside = tempName(base, kAsideMark);
            int rc = ::renameat(parentFd.get(), base.c_str(), parentFd.get(), aside.c_str());
            if (rc != 0) {
                int err = errno;
                Abandon();
                throw cannot(err);
            }
            if (::renameat(parentFd.get(), temp.c_str(), parentFd.get(), base.c_str()) != 0) {
                int err = errno;
                ::renameat(parentFd.get(), aside.c_str(), parentFd.get(), base.c_str());
                Abandon();
                throw cannot(err);
            }
            oldSet = aside;
        } else {
            int err = errno;
            Abandon();
            throw cannot(err);
        }

        temp.clear(); // no longer ours to remove
        const int syncError = syncFolder(parentFd.get());
        if (!oldSet.empty()) {
            if (retired) {
                retired->parent = parent;
                retired->name = oldSet;
                for (const PendingFile& f : names)
                    retired->files.push_back(f.name);
            } else {
                removeSetFolder(parentFd.get(), oldSet, names);
            }
        }
        if (syncError)
            throw Not_Durable_Error("The files of the folder " + shown
                                    + " were replaced, but the system could not confirm that they are on disk: "
                        + errnoText(syncError));
    }

    void Abandon()
    {
        if (!temp.empty())
            removeSetFolder(parentFd.get(), temp, names);
        temp.clear();
    }
};

FileSetWrite::FileSetWrite() = default;

FileSetWrite::~FileSetWrite()
{
    if (m_state)
        m_state->Abandon();
}

void FileSetWrite::Prepare(const fs::path& folder, const std::vector<PendingFile>& files)
{
    if (m_state)
        m_state->Abandon();
    m_state = std::make_unique<State>();
    try {
        m_state->Prepare(folder, files);
    } catch (...) {
        m_state.reset();
        throw;
    }
}

void FileSetWrite::Commit(RetiredFileSet* retired)
{
    if (!m_state || m_state->temp.empty())
        throw Error("No prepared set of files to put in place");
    std::unique_ptr<State> state = std::move(m_state);
    state->Commit(retired);
}

void Write_File_Set_Atomic(const fs::path& folder, const std::vector<PendingFile>& files)
{
    FileSetWrite write;
    write.Prepare(folder, files);
    write.Commit();
}

void Write_File_Set_Atomic(const fs::path& folder, const std::vector<PendingFile>& files,
                           RetiredFileSet& retired)
{
    Remove_Retired_File_Set(retired);
    FileSetWrite write;
    write.Prepare(folder, files);
    write.Commit(&retired);
}

void Remove_Retired_File_Set(RetiredFileSet& retired)
{
    if (!retired.name.empty()) {
        Fd parentFd(::open(retired.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (parentFd) {
            std::vector<PendingFile> names;
            for (const std::string& n : retired.files)
                names.push_back({n, {}});
            removeSetFolder(parentFd.get(), retired.name, names);
        }
    }
    retired = RetiredFileSet{};
}

void Remove_File_Set_Leftovers(const fs::path& folderArg, const std::vector<std::string>& names)
{
    fs::path folder = folderPath(folderArg);
    std::error_code ec;
    if (fs::is_symlink(folder, ec)) {
        fs::path real = fs::canonical(folder, ec);
        if (ec)
            return;
        folder = real;
    }
    fs::path parent = folder.parent_path();
    if (parent.empty())
        parent = ".";
    Fd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd)
        return;
    std::vector<PendingFile> files;
    for (const std::string& n : names)
        files.push_back({n, {}});
    removeLeftovers(parentFd.get(), folder.filename().string(), &files);
}

bool Read_File(const fs::path& path, std::string& out, std::string* error)
{
    auto failed = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // Non-blocking, so that a named pipe without a writer cannot hold the
    // program; anything but a regular file is refused before reading.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        int err = errno;
        if (err == ENOENT)
            return failed("The file " + path.string() + " does not exist");
        if (err == ENAMETOOLONG)
            return failed("The path " + path.string() + " is too long for the system");
        return failed("Cannot read the file " + path.string() + ": " + errnoText(err));
    }
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0)
        return failed("Cannot read the file " + path.string() + ": " + errnoText(errno));
    if (!S_ISREG(st.st_mode))
        return failed("Cannot read the file " + path.string() + ": it is "
                      + (S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a named pipe"
                                                          : "not a regular file"));
    std::string bytes;
    bytes.reserve(size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed("Cannot read the file " + path.string() + ": " + errnoText(errno));
        }
        if (n == 0)
            break;
        bytes.append(buffer, size_t(n));
    }
    out = std::move(bytes);
    return true;
}

} // namespace fabrello
