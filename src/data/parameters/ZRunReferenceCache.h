#pragma once

#include "data/parameters/ZBaseReferenceCache.h"

// A reference cache whose elements refer to runs of one measurement: reading
// a reference to run n gives the last value of the measurement's data set of
// run n, through the repository. It offers no trial references and no
// writes (TextReadNotSupported, the code 17 of these caches).
class ZRunReferenceCache : public ZBaseReferenceCache {
public:
    // No measurement, for loading.
    ZRunReferenceCache();
    explicit ZRunReferenceCache(const QUuid& measurementID);

    // The file-backed attributes, "EUID" and "RunDataReference" "TRUE", which
    // tells a loader this cache from a parameter cache of the same type.
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

    QUuid GetReferencedID() const override;
    bool ReadsStoredReferences() const override;
    bool IsRunDataReference() const override;
    // UndefinedResult without a repository, measurement or manager;
    // AggregateDataSetNotFound (15) when the measurement has no data set for
    // that run; else the data set's last value and its result.
    ZDataResultCode GetValueForNumber(int number, ZDataValue& out) const override;
    ZDataResultCode GetTextForNumber(int number, ZStringDataValue& out) const override;
    ZDataResultCode GetValueForTrial(int trialNumber, ZDataValue& out) const override;
    ZDataResultCode GetTextForTrial(int trialNumber, ZStringDataValue& out) const override;
    ZDataResultCode SetValueForNumber(int number, const ZDataValue& value) override;
    ZDataResultCode SetTextForNumber(int number, const ZStringDataValue& text) override;
    ZDataResultCode SetValueForTrial(int trialNumber, const ZDataValue& value) override;
    ZDataResultCode SetTextForTrial(int trialNumber, const ZStringDataValue& text) override;

    std::unique_ptr<ZStorageCacheBase> CreateEmpty() const override;

private:
    QUuid m_measurementID;
};
