#pragma once

#include <QtCore/QString>

// The XML attribute names of the reference caches.
namespace ReferenceCacheNames {

inline const QString Euid = QStringLiteral("EUID");
inline const QString SourceType = QStringLiteral("DataMeasSourceType");
inline const QString CacheType = QStringLiteral("DataParamCacheType");
// Written "TRUE" by run caches only; absent (older files) means a parameter
// cache, since both kinds are saved as storage type 8.
inline const QString RunDataReference = QStringLiteral("RunDataReference");

}  // namespace ReferenceCacheNames
