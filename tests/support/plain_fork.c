/* Preloaded into the tests of a ThreadSanitizer build: Qt starts programs
 * (QProcess) with clone(CLONE_VM | CLONE_VFORK), a child sharing the
 * parent's memory, which ThreadSanitizer cannot follow (its state is
 * corrupted, and it reports races that are not there). Such a clone is
 * made a plain fork here; the pidfd it asks for is opened for the child. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef CLONE_PIDFD
#define CLONE_PIDFD 0x00001000
#endif

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK)) {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(fn(arg));
        if (pid > 0 && (flags & CLONE_PIDFD))
            *(int*)parentTid = (int)syscall(SYS_pidfd_open, pid, 0);
        return pid;
    }
    static int (*real)(int (*)(void*), void*, int, void*, ...);
    if (!real)
        real = (int (*)(int (*)(void*), void*, int, void*, ...))dlsym(RTLD_NEXT, "clone");
    return real(fn, stack, flags, arg, parentTid, tls, childTid);
}
