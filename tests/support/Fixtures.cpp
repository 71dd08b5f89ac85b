#include "support/Fixtures.h"

namespace TestSupport {

// Only this file knows where the checkout is, so every other test file
// compiles the same in any clone and the compiler cache can serve them all.
QString FixturePath(const QString& relative)
{
    return QStringLiteral(KELVANE_FIXTURES_DIR "/") + relative;
}

}  // namespace TestSupport
