// child_peak COMMAND [ARGUMENTS...]: runs the command and writes its peak
// resident memory (KiB, from wait4) as one decimal line to descriptor 3, then
// exits with the command's exit code (127 when it could not start).
//
// rovane::bench::RunChild starts its children through this small program: a child
// spawned straight from a benchmark shares the benchmark's memory until it
// starts its program, and Linux keeps that memory's peak as the child's own.
// Started from here, the command's peak is its own (plus this program's few
// hundred KiB).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace rovane::bench {}  // namespace rovane::bench

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: child_peak COMMAND [ARGUMENTS...]\n", stderr);
        return 2;
    }
    const pid_t pid = ::fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        ::close(3);
        ::execvp(argv[1], argv + 1);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return 127;
    }
    if (FILE* peak = ::fdopen(3, "w")) {
        std::fprintf(peak, "%ld\n", usage.ru_maxrss);
        std::fclose(peak);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
