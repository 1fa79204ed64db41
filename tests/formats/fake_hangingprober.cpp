// A prober that never answers: it waits until it is killed.
#include <unistd.h>

int main()
{
    for (;;)
        ::pause();
}
