/*
 * Feeds the points of input 0 to a derivative calculator and is valid only when the calculator
 * yields a point. Reset chooses the algorithm and span before sampling; Evaluate then adds one
 * point per valid input or, while flushing without one, draws one trailing point.
 */
#include "hardware/sensors/QuarvoMacroDerivative.h"

#include "core/support/NumberHelpers.h"
#include "experiment/ZDerivativeSettings.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QDebug>
#include <QtCore/QPointF>

#include <cmath>

namespace {

constexpr double DerivativeRateTolerance = 2.220446049250313e-16;  // 2^-52
constexpr double DefaultDerivativeSampleRate = 50.0;

}  // namespace

QuarvoMacroDerivative::QuarvoMacroDerivative(const IDerivativeSettings* settings)
    : QuarvoMeasurementMacro(1), m_settings(settings)
{
}

// A number outside 0 to 4 falls back to averaging, the same as 0.
int QuarvoMacroDerivative::CalculatorAlgorithm(int settingsAlgorithm)
{
    switch (settingsAlgorithm) {
    case 0: return ZDerivativeCalculator::Averaging;
    case 1: return ZDerivativeCalculator::SavitzkyGolay;
    case 2: return ZDerivativeCalculator::Vernier;
    case 3: return ZDerivativeCalculator::QuarvoLegacy;
    case 4: return ZDerivativeCalculator::QuarvoCalculatorLegacy;
    default: return ZDerivativeCalculator::Averaging;
    }
}

// The highest threshold is tried first and the first match decides: 500 Hz gives 13, 300 Hz gives
// 11, 100 Hz gives 9 and 50 Hz gives 5.
int QuarvoMacroDerivative::AdaptiveSpan(double sampleRate)
{
    if (CompareWithTolerance(sampleRate, 500.0, DerivativeRateTolerance) >= 0)
        return 13;
    if (CompareWithTolerance(sampleRate, 250.0, DerivativeRateTolerance) >= 0)
        return 11;
    if (CompareWithTolerance(sampleRate, 100.0, DerivativeRateTolerance) >= 0)
        return 9;
    return 5;
}

void QuarvoMacroDerivative::Reset()
{
    const ZDerivativeSettings defaults;
    const IDerivativeSettings& settings = m_settings ? *m_settings : defaults;
    const int algorithm = CalculatorAlgorithm(settings.GetAlgorithm());
    double sampleRate = DefaultDerivativeSampleRate;
    const QuarvoSensor* sensor = GetMeasurement() ? GetMeasurement()->GetSensor() : nullptr;
    // The sensor's figure is used as seconds per sample, so 0.02 becomes 50 Hz. Zero keeps the
    // default rate and avoids a division by zero.
    if (sensor && sensor->GetSampleRate(true) != 0.0)
        sampleRate = 1.0 / sensor->GetSampleRate(true);
    const int span = settings.IsAdaptive() ? AdaptiveSpan(sampleRate) : settings.GetSpan();
    m_calculator.SetSpan(span);
    m_calculator.SetAlgorithm(algorithm);
    qDebug().noquote() << QStringLiteral("Derivative %1, span=%2, sampleRate=%3")
                              .arg(DerivativeAlgorithmName(m_calculator.GetAlgorithm()))
                              .arg(m_calculator.GetSpan())
                              .arg(QString::asprintf("%5.1f", sampleRate));
}

void QuarvoMacroDerivative::Evaluate(MacroProcessingContext&)
{
    const QuarvoMeasurementMacro& input = Input(0);
    m_valid = (input.IsValid() || m_flush) && m_calculator.GetSpan() >= 2;
    if (!m_valid)
        return;
    QPointF point;
    // A valid input takes precedence over flushing, so a derivative of a derivative first takes in
    // the points its input still drains.
    if (input.IsValid())
        m_valid = m_calculator.AddPoint(QPointF(input.GetTime(), input.GetValue()), point);
    else
        m_valid = m_calculator.Flush(point);
    // The time comes from the calculator along with the value, not from the input. Without a point
    // the pair keeps its previous contents.
    if (m_valid) {
        m_pair.time = point.x();
        m_pair.value = point.y();
    }
}

bool QuarvoMacroDerivative::IsDataSetLive() const
{
    const double p0 = GetParam(0);
    // The fraction is cut off first: 3.7 counts as 3 and is odd, 2.9 counts as 2 and is not. NaN
    // and infinities are never live.
    return std::isfinite(p0) && std::fmod(std::trunc(p0), 2.0) != 0.0 && InputsAreDataSetLive();
}
