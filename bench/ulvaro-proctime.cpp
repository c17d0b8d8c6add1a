// ulvaro-proctime CMD [ARGS...]: runs CMD once with its standard output and error
// thrown away and prints "<wall microseconds> <peak resident KiB> <exit status>" of
// that one process: the wall time from just before it is started to just after it has
// ended, with nothing of a shell or of this program's start in it, and the peak
// memory the kernel counted for it (wait4). A process ended by a signal has status
// 128 + the signal. For bench/compare-process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ulvaro-proctime CMD [ARGS...]\n");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "ulvaro-proctime: %s: cannot start (error %d)\n", argv[1], spawned);
        return 1;
    }
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return 1;
    const auto end = std::chrono::steady_clock::now();
    const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%lld %ld %d\n", micros, usage.ru_maxrss, code);
    return 0;
}
