/* A fault injector loaded with LD_PRELOAD into the program under test. It
 * counts the calls that change the file system (creating or opening a file for
 * writing, writing, flushing, renaming, linking, removing, making folders,
 * changing modes and owners) and cuts the run at one of them, so that a test
 * can stop a write at every step, by error or by kill, as root too (file
 * permissions cannot stop the superuser).
 *
 *   FABRELLO_FAULT_AT=N        the Nth counted call (from 1) is cut; 0 or unset: none
 *   FABRELLO_FAULT_MODE=M      "error": that call fails with FABRELLO_FAULT_ERRNO
 *                              (default EIO) and the run goes on; "kill": the
 *                              process is killed with SIGKILL before the call
 *   FABRELLO_FAULT_TRACE=FILE  one line per counted call: number, name, argument
 *                              (a flush's argument is the path of the file or
 *                              folder it flushes)
 *   FABRELLO_FAULT_NO_EXCHANGE=1  renameat2 with RENAME_EXCHANGE fails with
 *                              EINVAL, as on file systems that cannot exchange
 *
 * Writes to the standard streams (descriptors 0 to 2) are not counted. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

static long g_at;
static long g_count;
static int g_kill;
static int g_errno = EIO;
static int g_noExchange;
static int g_trace = -1;

// The next definition of 'name' (the C library's, or a sanitizer's wrapper).
template <typename F>
static F next(const char *name)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f)
        abort();
    return reinterpret_cast<F>(f);
}

__attribute__((constructor)) static void shimInit(void)
{
    const char *at = getenv("FABRELLO_FAULT_AT");
    const char *mode = getenv("FABRELLO_FAULT_MODE");
    const char *err = getenv("FABRELLO_FAULT_ERRNO");
    const char *noEx = getenv("FABRELLO_FAULT_NO_EXCHANGE");
    const char *trace = getenv("FABRELLO_FAULT_TRACE");
    g_at = at ? atol(at) : 0;
    g_kill = mode && strcmp(mode, "kill") == 0;
    if (err && atoi(err) > 0)
        g_errno = atoi(err);
    g_noExchange = noEx && strcmp(noEx, "1") == 0;
    if (trace && *trace) {
        auto realOpen = next<int (*)(const char *, int, ...)>("open");
        g_trace = realOpen(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
}

/* Counts one call; returns nonzero when this call is to fail. */
static int cut(const char *name, const char *arg)
{
    ++g_count;
    if (g_trace >= 0) {
        char line[512];
        int n = snprintf(line, sizeof line, "%ld %s %s\n", g_count, name, arg ? arg : "");
        if (n > (int)sizeof line - 1)
            n = (int)sizeof line - 1;
        auto realWrite = next<ssize_t (*)(int, const void *, size_t)>("write");
        ssize_t ignored = realWrite(g_trace, line, (size_t)n);
        (void)ignored;
    }
    if (g_at <= 0 || g_count != g_at)
        return 0;
    if (g_kill)
        raise(SIGKILL);
    return 1;
}

#define FAIL_IF_CUT(name, arg)                                                                     \
    do {                                                                                           \
        if (cut(name, arg)) {                                                                      \
            errno = g_errno;                                                                       \
            return -1;                                                                             \
        }                                                                                          \
    } while (0)

/* The path of what 'fd' has open (a file or a folder), for the trace: a
 * flush names what it flushes, so a test can tell which flushes happen and in
 * which order. Empty when it cannot be told. */
static const char *pathOf(int fd, char *buf, size_t size)
{
    buf[0] = '\0';
    if (g_trace < 0)
        return buf;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, buf, size - 1);
    buf[n > 0 ? n : 0] = '\0';
    return buf;
}

static int writesFile(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0 || (flags & __O_TMPFILE) == __O_TMPFILE;
}

static mode_t modeOf(int flags, va_list ap)
{
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? mode_t(va_arg(ap, int)) : 0;
}

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeOf(flags, ap);
    va_end(ap);
    if (writesFile(flags))
        FAIL_IF_CUT("open", path);
    auto real = next<int (*)(const char *, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeOf(flags, ap);
    va_end(ap);
    if (writesFile(flags))
        FAIL_IF_CUT("open", path);
    auto real = next<int (*)(const char *, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeOf(flags, ap);
    va_end(ap);
    if (writesFile(flags))
        FAIL_IF_CUT("openat", path);
    auto real = next<int (*)(int, const char *, int, ...)>("openat");
    return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeOf(flags, ap);
    va_end(ap);
    if (writesFile(flags))
        FAIL_IF_CUT("openat", path);
    auto real = next<int (*)(int, const char *, int, ...)>("openat64");
    return real(dirfd, path, flags, mode);
}

ssize_t write(int fd, const void *buf, size_t count)
{
    if (fd > 2 && cut("write", NULL)) {
        errno = g_errno;
        return -1;
    }
    auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    return real(fd, buf, count);
}

int fsync(int fd)
{
    char path[4096];
    FAIL_IF_CUT("fsync", pathOf(fd, path, sizeof path));
    auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

int fdatasync(int fd)
{
    char path[4096];
    FAIL_IF_CUT("fdatasync", pathOf(fd, path, sizeof path));
    auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

int rename(const char *from, const char *to)
{
    FAIL_IF_CUT("rename", to);
    auto real = next<int (*)(const char *, const char *)>("rename");
    return real(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    FAIL_IF_CUT("renameat", to);
    auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    FAIL_IF_CUT("renameat2", to);
    if (g_noExchange && (flags & RENAME_EXCHANGE)) {
        errno = EINVAL;
        return -1;
    }
    auto real = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to)
{
    FAIL_IF_CUT("link", to);
    auto real = next<int (*)(const char *, const char *)>("link");
    return real(from, to);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    FAIL_IF_CUT("linkat", to);
    auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char *path)
{
    FAIL_IF_CUT("unlink", path);
    auto real = next<int (*)(const char *)>("unlink");
    return real(path);
}

int unlinkat(int dirfd, const char *path, int flags)
{
    FAIL_IF_CUT("unlinkat", path);
    auto real = next<int (*)(int, const char *, int)>("unlinkat");
    return real(dirfd, path, flags);
}

int mkdir(const char *path, mode_t mode)
{
    FAIL_IF_CUT("mkdir", path);
    auto real = next<int (*)(const char *, mode_t)>("mkdir");
    return real(path, mode);
}

int mkdirat(int dirfd, const char *path, mode_t mode)
{
    FAIL_IF_CUT("mkdirat", path);
    auto real = next<int (*)(int, const char *, mode_t)>("mkdirat");
    return real(dirfd, path, mode);
}

int rmdir(const char *path)
{
    FAIL_IF_CUT("rmdir", path);
    auto real = next<int (*)(const char *)>("rmdir");
    return real(path);
}

int fchmod(int fd, mode_t mode)
{
    FAIL_IF_CUT("fchmod", NULL);
    auto real = next<int (*)(int, mode_t)>("fchmod");
    return real(fd, mode);
}

int chmod(const char *path, mode_t mode)
{
    FAIL_IF_CUT("chmod", path);
    auto real = next<int (*)(const char *, mode_t)>("chmod");
    return real(path, mode);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    FAIL_IF_CUT("fchown", NULL);
    auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
    return real(fd, owner, group);
}

} // extern "C"
