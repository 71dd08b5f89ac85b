#pragma once

#include <QtCore/QUuid>

// Converts a number constant of a data source from the source's base unit
// into another unit of it, for a reference that names that unit. A value
// that cannot be converted comes back as it was.
class ISourceUnitConversion {
public:
    virtual double ConvertFromSourceUnit(const QUuid& sourceId, int unit, double value) const = 0;

protected:
    ~ISourceUnitConversion() = default;
};
