#include "app/project2.h"
#include "platform/toolkit/aside.h"

int main(int argc, char** argv)
{
    // Work still running aside (a file opening on a hung folder) does not
    // hold the end.
    endProcess(Project2(argc, argv));
}
