// ulvaro-genjs BYTES: writes generated, realistic ES5 source of at least BYTES bytes to
// standard output (the benchmarks' input).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScriptGenerator.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ulvaro-genjs BYTES\n");
        return 2;
    }
    const std::string text = ScriptGenerator().Generate(std::strtoull(argv[1], nullptr, 10));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
