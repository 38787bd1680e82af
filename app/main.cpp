/*
 * Runs the program through keyloom_run_program() and returns its exit code.
 */
#include "app/program_startup.h"

int main(int argc, char **argv)
{
    return keyloom_run_program(argc, argv);
}
