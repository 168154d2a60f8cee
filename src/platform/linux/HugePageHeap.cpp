#include "HugePageHeap.h"

#include <cstdlib>

#include <unistd.h>

void StartWithHugePageHeap(char** argv) {
    if (std::getenv("GLIBC_TUNABLES") != nullptr)
        return;
    if (::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 0) != 0)
        return;
    // Only returns when it failed: the program then goes on with the heap in small pages.
    ::execv("/proc/self/exe", argv);
}
