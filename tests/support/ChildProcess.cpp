/*
 * Forks to isolate a test body and reports its exit code.
 */
#include "support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

int RunInChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    // _exit skips the exit handlers and stream buffers copied from the parent.
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool GiveUpRootRights()
{
    // Group first: after setuid the right to change it is gone.
    return geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

}  // namespace TestSupport
