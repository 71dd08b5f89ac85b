#pragma once

#include <QtCore/QString>

// The XML attributes that more than one cache writes and reads.
inline const QString kCountAttribute = QStringLiteral("CacheDataCount");
inline const QString kDataSizeAttribute = QStringLiteral("DataCacheDataSize");
inline const QString kEpsilonAttribute = QStringLiteral("CacheEpsilon");
