#pragma once

#include <functional>

namespace TestSupport {

// Runs the body in a forked child and answers the code it returned; -1 when
// the child did not end normally. For limits and rights that must not touch
// the test process itself; the body must not use the test macros.
int RunInChild(const std::function<int()>& body);

// In a child: gives up the superuser's rights (to "nobody"), so that
// permission bits bind it as they bind a user. True when nothing was to be
// given up or it was.
bool GiveUpRootRights();

}  // namespace TestSupport
