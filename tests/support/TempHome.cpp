/*
 * Swaps the process's home variable for a temporary folder and back.
 */
#include "support/TempHome.h"

#include <QtCore/QtGlobal>

namespace TestSupport {

namespace {
constexpr const char* kHomeVariable = "KELVANE_HOME";
}

TempHome::TempHome()
    : m_previous(qgetenv(kHomeVariable)), m_hadPrevious(qEnvironmentVariableIsSet(kHomeVariable))
{
    qputenv(kHomeVariable, m_folder.path().toLocal8Bit());
}

TempHome::~TempHome()
{
    // qgetenv gives empty bytes for both an unset and an empty variable, so the flag tells them
    // apart. The folder is removed only after this body.
    if (m_hadPrevious)
        qputenv(kHomeVariable, m_previous);
    else
        qunsetenv(kHomeVariable);
}

QString TempHome::Path() const
{
    return m_folder.path();
}

QString TempHome::Current()
{
    return QString::fromLocal8Bit(qgetenv(kHomeVariable));
}

}  // namespace TestSupport
