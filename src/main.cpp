/*
 * Hands the command line to VekRezedApp::run and returns its exit code.
 */
#include "VekRezedApp.h"

int main(int argc, char **argv)
{
    return vek::VekRezedApp::run(argc, argv);
}
