#pragma once

#include <QtCore/QString>

namespace Platform {

// The archive library's description of one of its error codes.
QString ZipErrorCodeText(int code);

}  // namespace Platform
