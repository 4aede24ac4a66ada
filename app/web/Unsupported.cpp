// Built only for WebAssembly (cmake/Web.cmake): POSIX calls emscripten's C library lacks, failing as
// ENOSYS. The simulator's workers need them, and under node it cannot start a process anyway (fork
// fails first), so it stops with its own message before it would wait on one.
#include <poll.h>
#include <signal.h>

#include <cerrno>

extern "C" int ppoll(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*) {
    errno = ENOSYS;
    return -1;
}
