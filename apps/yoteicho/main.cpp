/*
 * Passes the command line to kanetoki::yoteichoMain unchanged and returns its result as the exit
 * status.
 */
#include "YoteichoMain.h"

int main(int argc, char** argv)
{
    return kanetoki::yoteichoMain(argc, argv);
}
