// Rejects its encoder the way the real converter does and exits with status 3.
#include <cstdio>

int main()
{
    std::fprintf(stderr, "fake converter version 1\n");
    std::fprintf(stderr, "Unknown encoder 'xvid'\n");
    return 3;
}
