#pragma once

#include "support/LoopbackHttpsServer.h"

#include <QtCore/QString>

namespace UpdateTestSupport {

// A fixture file under tests/fixtures/updates.
inline QByteArray ReadUpdateFixture(const QString& name)
{
    return TestSupport::ReadFixtureBytes(QStringLiteral("updates/") + name);
}

}  // namespace UpdateTestSupport
