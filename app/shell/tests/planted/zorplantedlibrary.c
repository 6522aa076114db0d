/* A library a test plants in a working folder under the names of the
   program's libraries: loaded from there, it leaves a mark and ends the
   program before main(). */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void zorPlantedLibraryLoaded(void)
{
    const char *mark = getenv("ZOR_PLANTED_MARK");
    if (mark) {
        int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
            close(fd);
    }
    _exit(42);
}
