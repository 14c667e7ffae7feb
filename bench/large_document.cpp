// Writes the benchmarks' large document to a file, for looking at the
// program with it by hand:
//   TOLVAR_BENCH_ITEMS=1000000 build/release/bench/large_document /tmp/large.tdt [other-scripts]

#include "BenchLargeDocument.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: large_document FILE [other-scripts]\n");
        return 2;
    }
    WriteBenchLargeDocument(argv[1], argc > 2 && std::string(argv[2]) == "other-scripts");
    return 0;
}
