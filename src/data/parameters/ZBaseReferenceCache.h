#pragma once

#include <QtCore/QUuid>

#include "data/storage/ZDataCache.h"

// A storage whose elements refer to run or trial rows instead of holding
// values: a 12-byte element marked 0x200 names a row by its number, and
// reading it gives the referenced parameter value or measurement value of that
// row at the time of reading.
//
// So far only the stored elements exist: they live in a numeric cache file
// and are read back as stored. Resolving them through the parameter manager
// and the repository arrives with the run-parameter subsystem.
class ZBaseReferenceCache : public ZDataCache {
public:
    // The id of the parameter or measurement the references resolve through.
    virtual QUuid GetReferencedID() const = 0;

    int GetStorageType() const override;
    // References cannot be copied: null.
    std::unique_ptr<IDataStorage> Clone() const override;

protected:
    // Keep flag clear, epsilon 1e-9, no file until one is loaded or grown.
    ZBaseReferenceCache();
};
