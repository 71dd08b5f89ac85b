// The kelvane program: the window over the front end, or with --stdio the
// headless host that the terminal page and the tests drive.
#include "app/shell/HeadlessHost.h"
#include "app/shell/window/App.h"

#include <cstring>

int main(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--stdio") == 0)
            return RunHeadlessHost(argc, argv);
    }
    return RunWindowedApp(argc, argv);
}
