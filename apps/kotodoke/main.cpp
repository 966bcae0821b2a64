/*
 * Passes the command line to kanetoki::Main unchanged and returns its result as the exit status.
 */
#include "Main.h"

int main(int argc, char** argv)
{
    return kanetoki::Main(argc, argv);
}
