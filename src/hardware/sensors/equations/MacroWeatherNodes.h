#pragma once

#include "hardware/sensors/equations/MacroArithmeticNodes.h"

// The weather formulas of the equation language, all in degrees Celsius.
namespace MacroWeather {

// Temperature in °C, relative humidity in %.
double DewPoint(double temperature, double humidity);
double HeatIndex(double temperature, double humidity);
// Temperature in °C, wind speed in m/s; the temperature itself above 50 °F
// or below 3 miles per hour of wind.
double WindChill(double temperature, double windSpeed);

}  // namespace MacroWeather

// At the time of the last argument that carries one.
using QuarvoMacroOpDewPoint = MacroBinaryOperation<MacroWeather::DewPoint>;
using QuarvoMacroOpHeatIndex = MacroBinaryOperation<MacroWeather::HeatIndex>;
using QuarvoMacroOpWindChill = MacroBinaryOperation<MacroWeather::WindChill>;
