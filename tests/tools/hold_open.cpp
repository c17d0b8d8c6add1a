// Test helper: opens a file and holds it open until its standard input closes or it
// gets a signal. Usage: hold_open PATH [r|w]. Prints "ready" once the file is open.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hold_open PATH [r|w]\n");
        return 2;
    }
    const bool write = argc > 2 && std::strcmp(argv[2], "w") == 0;
    const int fd = ::open(argv[1], write ? O_WRONLY : O_RDONLY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    ::close(fd);
    return 0;
}
