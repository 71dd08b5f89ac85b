#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QCoreApplication>

#include "support/TempHome.h"

namespace FuzzSupport {

void EnsureEnvironment()
{
    static int argc = 1;
    static char name[] = "kelvane_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static TestSupport::TempHome home;
}

}  // namespace FuzzSupport

#ifdef KELVANE_LIBFUZZER
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::EnsureEnvironment();
    return 0;
}
#endif
