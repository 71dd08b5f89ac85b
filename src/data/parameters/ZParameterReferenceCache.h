#pragma once

#include "data/parameters/ZBaseReferenceCache.h"

class QVariant;

// A reference cache whose elements refer to the values of one run or trial
// parameter: the dependent storage of parameter columns and their aggregate
// data sets. A row reference reads the parameter's value of that row, a trial
// reference the trial's preset of the parameter, both through the current
// parameter manager. Writes through the cache are delivered by the manager
// later (deferred).
class ZParameterReferenceCache : public ZBaseReferenceCache {
public:
    // No parameter (null EUID, source type 0, cache type 0), for loading.
    ZParameterReferenceCache();
    ZParameterReferenceCache(const QUuid& euid, int sourceType, int cacheType);

    // The file-backed attributes ("FileName", "DataCacheDataSize",
    // "CacheEpsilon"), then "EUID", "DataMeasSourceType" and
    // "DataParamCacheType".
    void SaveToXml(QDomElement& element) const override;
    // Opens the named file as the file-backed storages do, then reads "EUID",
    // "DataMeasSourceType" and, when present, "DataParamCacheType" (else 0).
    // The answer is the file's.
    bool LoadFromXml(const QDomElement& element) override;

    QUuid GetReferencedID() const override;
    // Cache type 2.
    bool ReadsStoredReferences() const override;
    bool IsRunDataReference() const override;
    // UndefinedResult without a manager or a value; InvalidValue for a value
    // that is not a number.
    ZDataResultCode GetValueForNumber(int number, ZDataValue& out) const override;
    ZDataResultCode GetTextForNumber(int number, ZStringDataValue& out) const override;
    // A trial without a preset reads as empty, with success.
    ZDataResultCode GetValueForTrial(int trialNumber, ZDataValue& out) const override;
    ZDataResultCode GetTextForTrial(int trialNumber, ZStringDataValue& out) const override;
    ZDataResultCode SetValueForNumber(int number, const ZDataValue& value) override;
    ZDataResultCode SetTextForNumber(int number, const ZStringDataValue& text) override;
    // An empty value removes the trial's preset.
    ZDataResultCode SetValueForTrial(int trialNumber, const ZDataValue& value) override;
    ZDataResultCode SetTextForTrial(int trialNumber, const ZStringDataValue& text) override;

    std::unique_ptr<ZStorageCacheBase> CreateEmpty() const override;

    // The data-source type code of the owning measurement (1014 to 1017).
    int GetSourceType() const { return m_sourceType; }
    // 0: single writes replace the stored element; 1: they go to the
    // parameter; 2: as 1, and single reads give the stored element.
    int GetCacheType() const { return m_cacheType; }

protected:
    // Cache type 0: the element is read first (a failing read writes
    // nothing), then replaced as given.
    ZDataResultCode WriteThroughValue(unsigned index, const ZDataValue& value) override;

private:
    // The parameter's value of that row; UndefinedResult without one.
    ZDataResultCode LookUpRow(int number, QVariant& value) const;
    // The trial's preset, null when it has none.
    ZDataResultCode LookUpPreset(int trialNumber, QVariant& preset) const;
    ZDataResultCode SetPreset(int trialNumber, const QVariant& value);

    QUuid m_euid;
    int m_sourceType = 0;
    int m_cacheType = 0;
};
