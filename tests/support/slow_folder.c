/* A folder that answers slowly, as a network share does: preloaded into
 * the player, it holds each open, stat and seek of a path or descriptor
 * under $EZGILIK_SLOW_FOLDER for $EZGILIK_SLOW_MS milliseconds (300 by
 * default). Reads are held only while the file $EZGILIK_STALL_MARK exists,
 * each for $EZGILIK_STALL_MS milliseconds (2000 by default): a share that
 * stalls mid-track. Used by bench/run-stall and tests/app/e2e_slow_open.sh. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define MAX_FDS 65536
static unsigned char slowFds[MAX_FDS];

static int slowPath(const char* path)
{
    const char* folder = getenv("EZGILIK_SLOW_FOLDER");
    return folder && path && strncmp(path, folder, strlen(folder)) == 0;
}

static void holdFor(const char* variable, long byDefault)
{
    const char* ms = getenv(variable);
    const long wait = ms ? atol(ms) : byDefault;
    struct timespec t = {wait / 1000, (wait % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static void hold(void)
{
    holdFor("EZGILIK_SLOW_MS", 300);
}

static int opened(int fd, const char* path)
{
    if (fd >= 0 && fd < MAX_FDS)
        slowFds[fd] = (unsigned char)slowPath(path);
    return fd;
}

static void holdFd(int fd)
{
    if (fd >= 0 && fd < MAX_FDS && slowFds[fd])
        hold();
}

// The next definition of the function being defined, the C library's.
#define REAL(name) \
    static __typeof__(&name) real; \
    if (!real) \
    real = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

int openat(int dir, const char* path, int flags, ...)
{
    REAL(openat);
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    if (slowPath(path))
        hold();
    return opened(real(dir, path, flags, mode), path);
}
int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat")));

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return openat(AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int close(int fd)
{
    REAL(close);
    if (fd >= 0 && fd < MAX_FDS)
        slowFds[fd] = 0;
    return real(fd);
}

off_t lseek(int fd, off_t offset, int whence)
{
    REAL(lseek);
    holdFd(fd);
    return real(fd, offset, whence);
}
off_t lseek64(int fd, off_t offset, int whence) __attribute__((alias("lseek")));

int fstatat(int dir, const char* path, struct stat* info, int flags)
{
    REAL(fstatat);
    if (slowPath(path))
        hold();
    else if (!*path && (flags & AT_EMPTY_PATH))
        holdFd(dir);
    return real(dir, path, info, flags);
}
// On 64-bit systems the "64" calls take the same structure.
int fstatat64(int dir, const char* path, struct stat64* info, int flags)
{
    return fstatat(dir, path, (struct stat*)info, flags);
}

int stat(const char* path, struct stat* info)
{
    return fstatat(AT_FDCWD, path, info, 0);
}
int stat64(const char* path, struct stat64* info)
{
    return stat(path, (struct stat*)info);
}

int fstat(int fd, struct stat* info)
{
    REAL(fstat);
    holdFd(fd);
    return real(fd, info);
}
int fstat64(int fd, struct stat64* info)
{
    return fstat(fd, (struct stat*)info);
}

int statx(int dir, const char* path, int flags, unsigned mask, struct statx* info)
{
    REAL(statx);
    if (slowPath(path))
        hold();
    else if (!*path && (flags & AT_EMPTY_PATH))
        holdFd(dir);
    return real(dir, path, flags, mask, info);
}

static void holdRead(int fd)
{
    const char* mark = getenv("EZGILIK_STALL_MARK");
    REAL(access);
    if (mark && fd >= 0 && fd < MAX_FDS && slowFds[fd] && real(mark, F_OK) == 0)
        holdFor("EZGILIK_STALL_MS", 2000);
}

ssize_t read(int fd, void* buffer, size_t size)
{
    REAL(read);
    holdRead(fd);
    return real(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
    REAL(pread);
    holdRead(fd);
    return real(fd, buffer, size, offset);
}
ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) __attribute__((alias("pread")));
