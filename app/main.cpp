#include "app/project2.h"

int main(int argc, char** argv)
{
    return Project2(argc, argv);
}
