#pragma once

#include <QtCore/QString>

namespace TestSupport {

// The path of a file under tests/fixtures, e.g. FixturePath("export/a.csv").
QString FixturePath(const QString& relative);

}  // namespace TestSupport
