#pragma once

#include "data/parameters/ZBaseReferenceCache.h"

// A reference cache whose elements refer to the values of one run or trial
// parameter: the dependent storage of parameter columns and their aggregate
// data sets, and what a segment makes for storage type 8.
class ZParameterReferenceCache : public ZBaseReferenceCache {
public:
    // No parameter (null EUID, source type 0, cache type 0), for loading.
    ZParameterReferenceCache();

    // The file-backed attributes ("FileName", "DataCacheDataSize",
    // "CacheEpsilon"), then "EUID", "DataMeasSourceType" and
    // "DataParamCacheType".
    void SaveToXml(QDomElement& element) const override;
    // Opens the named file as the file-backed storages do, then reads "EUID",
    // "DataMeasSourceType" and, when present, "DataParamCacheType" (else 0).
    // The answer is the file's.
    bool LoadFromXml(const QDomElement& element) override;

    QUuid GetReferencedID() const override;
    std::unique_ptr<ZStorageCacheBase> CreateEmpty() const override;

    // The data-source type code of the owning measurement (1014 to 1017).
    int GetSourceType() const { return m_sourceType; }
    // 0: single writes replace the stored element; 1: they go to the
    // parameter; 2: as 1, and single reads give the stored element.
    int GetCacheType() const { return m_cacheType; }

private:
    QUuid m_euid;
    int m_sourceType = 0;
    int m_cacheType = 0;
};
