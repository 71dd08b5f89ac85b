/*
 * Builds sampling rates from hertz or from a period in seconds, and writes rate lists as text so
 * that one comparison checks value and unit together.
 */
#pragma once

#include "data/values/SamplingRate.h"
#include "data/values/UnitIds.h"

#include <QtCore/QStringList>
#include <QtCore/QVector>

namespace ExperimentTestSupport {

inline SamplingRate Hz(double value)
{
    return SamplingRate(value, UnitIds::Hertz);
}

inline SamplingRate Seconds(double value)
{
    return SamplingRate(value, UnitIds::Seconds);
}

// Rates as "<value> <unit id>", for comparing lists.
inline QStringList RateTexts(const QVector<SamplingRate>& rates)
{
    QStringList texts;
    for (const SamplingRate& rate : rates)
        texts << QStringLiteral("%1 %2").arg(rate.ToDouble()).arg(rate.GetUnit());
    return texts;
}

}  // namespace ExperimentTestSupport
