#pragma once

#include <memory>

class IDerivativeSettings;
class QDomElement;
class QuarvoMeasurement;
class QuarvoMeasurementMacro;

// What the macros of a measurement reach outside the sensor model: the
// hardware manager's derivative settings (null: the defaults).
struct MeasurementMacroServices {
    const IDerivativeSettings* derivativeSettings = nullptr;
};

// Builds the macro of one datasheet "Measurement" element for the
// measurement (whose sensor, when it has one, selects sensor-specific
// behaviour). Never null: an element it cannot use gives a macro that yields
// nothing. An element with an Equation or a TimerTest gives a plain macro
// with that equation or test set and nothing else of the element.
std::unique_ptr<QuarvoMeasurementMacro> CreateMeasurementMacro(const QDomElement& element,
                                                                QuarvoMeasurement* measurement,
                                                                const MeasurementMacroServices& services = {});
