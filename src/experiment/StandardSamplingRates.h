#pragma once

#include "data/values/SamplingRate.h"

#include <QtCore/QVector>

// Rates below are compared through their periods in seconds (SamplingRate's
// operators): a > b means a is the slower rate.
namespace ExperimentControls {

// The 60 standard rates, slowest (24 h) first, fastest (1 GHz) last; built
// on first use and never changed afterwards.
const QVector<SamplingRate>& StandardSamplingRates();

// A sensor's period in seconds as a rate; a period of exactly 1 s is written
// as 1 Hz.
SamplingRate RateOfPeriod(double seconds);

// The rate's period in seconds; NaN for a rate that has none.
double PeriodOf(const SamplingRate& rate);

// The standard rates whose periods lie within [fastest, slowest] (periods
// in seconds), in table order; a NaN bound admits nothing.
void CollectStandardRatesBetween(double fastestPeriod, double slowestPeriod, QVector<SamplingRate>& options);

}  // namespace ExperimentControls

// Steps through an option list in table order (slowest first).
namespace RateOptionList {
bool Contains(const QVector<SamplingRate>& list, const SamplingRate& rate);
// The next slower option; a rate between options snaps to the slower one,
// a rate faster than every option becomes the fastest one.
bool StepSlower(const QVector<SamplingRate>& list, SamplingRate& rate);
// The next faster option; a rate between options snaps to the faster one,
// a rate slower than every option becomes the slowest one.
bool StepFaster(const QVector<SamplingRate>& list, SamplingRate& rate);
// The slower (SnapSlower, in the rate's own unit) or faster (SnapFaster) end
// of the first pair of neighbouring options that encloses the rate.
bool SnapSlower(const QVector<SamplingRate>& list, SamplingRate& rate);
bool SnapFaster(const QVector<SamplingRate>& list, SamplingRate& rate);
}  // namespace RateOptionList

// The controller's own next-rate helpers over a list in table order.
namespace RateList {
bool NextFaster(const QVector<SamplingRate>& list, SamplingRate& rate);
bool NextSlower(const QVector<SamplingRate>& list, SamplingRate& rate);
}  // namespace RateList
