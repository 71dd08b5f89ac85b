// The kelvane program: the window over the front end, or with --stdio the
// headless host that the terminal page and the tests drive.
#include "app/shell/window/ProgramStart.h"

int main(int argc, char** argv)
{
    return RunKelvaneProgram(argc, argv);
}
