#pragma once

#include <QtCore/QString>

#include <span>

#include "core/support/ISavable.h"
#include "data/values/ZDataValue.h"

// A ZDataValue with a unit id: sampling rates, durations and plain values
// with units in settings, triggers and fits.
class ZPhysicalQuantity : public ISavable, public ZDataValue {
public:
    // Empty value, unit 0.
    ZPhysicalQuantity() = default;
    ZPhysicalQuantity(const ZDataValue& value, int unit);
    ZPhysicalQuantity(int value, int unit);
    ZPhysicalQuantity(double value, int unit);
    ZPhysicalQuantity(const ZPhysicalQuantity&) = default;
    ZPhysicalQuantity& operator=(const ZPhysicalQuantity&) = default;
    ~ZPhysicalQuantity() override = default;

    int GetUnit() const { return m_unit; }
    // The value is valid and the quantity is defined.
    bool IsValid() const;
    // Whether the quantity holds a result; a statistics entry not computed
    // yet is not defined.
    bool IsDefined() const { return m_defined; }
    void SetDefined(bool defined) { m_defined = defined; }

    // The value's "Value" and "Attribute" and the unit as "Units".
    void SaveToXml(QDomElement& element) const override;
    // A missing "Units" reads as 0. False for a null element, which changes
    // nothing.
    bool LoadFromXml(const QDomElement& element) override;
    // The number in "%lf" form, a blank and the unit's built-in name.
    virtual QString ToString() const;
    // "{Value: <number>, Units: <unit id>}".
    virtual QString ToDebugString() const;

protected:
    // One entry of a fixed conversion table between units.
    struct UnitConversion {
        int from;
        int to;
        double (*function)(double);
    };
    // Converts through the table's entry for (current unit, unit): the value
    // becomes a fresh real value of the converted number (an imaginary one
    // converts NaN), with that unit. False, changing nothing, without an
    // entry.
    bool ConvertThrough(std::span<const UnitConversion> table, int unit);
    // The duration table: seconds to and from hours, minutes, milliseconds and
    // microseconds, and seconds to seconds. Rates convert through it too.
    static std::span<const UnitConversion> TimeConversions();

private:
    int m_unit = 0;
    bool m_defined = true;
};
