#pragma once

#include <QtCore/QString>

#include "data/values/ZPhysicalQuantity.h"

// A sampling rate, held either as a period in a time unit or as a frequency.
// Rates convert between periods and frequencies through a fixed table and
// compare through their periods: a > b means a is the slower rate.
class SamplingRate : public ZPhysicalQuantity {
public:
    static const SamplingRate MaxHertz;    // the largest double in hertz
    static const SamplingRate MaxSeconds;  // the largest double in seconds
    static const SamplingRate Undefined;   // 0 in unit -1

    SamplingRate() = default;
    SamplingRate(double value, int unit);

    // True when already in that unit; false, changing nothing, when the rate
    // table has no entry for (current unit, unit); else the converted number
    // as a fresh real value (flags dropped).
    bool ConvertToUnit(int unit);
    SamplingRate ToHertz() const;
    SamplingRate ToSeconds() const;

    // "<number> <unit>": the rate in the unit that suits its period (hertz
    // up to kilohertz, megahertz and gigahertz for periods up to 1 s, else
    // seconds, minutes, hours or days), the number made by a formatter of that
    // output mode and digit count, the unit text from the resource registry.
    static QString ToDisplayString(const SamplingRate& rate, int outputMode, int digits);

    // "{Value: <number>, UnitType: <unit id>}".
    QString ToDebugString() const override;

    // Compared through the periods in seconds; a rate that cannot be
    // converted is compared with its own number. Equal within one double
    // epsilon; NaN makes every comparison false.
    friend bool operator==(const SamplingRate& a, const SamplingRate& b);
    friend bool operator>(const SamplingRate& a, const SamplingRate& b);
    friend bool operator>=(const SamplingRate& a, const SamplingRate& b);

private:
    static int DisplayUnitForPeriod(double seconds);
    static double PeriodInSeconds(const SamplingRate& rate);
};
