/*
 * Computes dew point, heat index and wind chill as pure functions, the first two from the same
 * vapour pressure curve.
 */
#include "hardware/sensors/equations/MacroWeatherNodes.h"

#include <cmath>

namespace {

// Saturation vapour pressure over water in hPa.
double SaturationVapourPressure(double temperature)
{
    return 6.11 * std::pow(10.0, 7.5 * temperature / (temperature + 237.7));
}

}  // namespace

namespace MacroWeather {

double DewPoint(double temperature, double humidity)
{
    const double lnE = std::log(SaturationVapourPressure(temperature) * humidity / 100);
    return (237.7 * lnE - 443.22) / (19.08 - lnE);
}

double HeatIndex(double temperature, double humidity)
{
    // Vapour pressure below 10 hPa lowers the result beneath the temperature; 20 hPa adds about
    // 5.6 degrees.
    return temperature + 0.55555 * (SaturationVapourPressure(temperature) * humidity / 100 - 10);
}

double WindChill(double temperature, double windSpeed)
{
    const double fahrenheit = temperature * 9 / 5 + 32;
    const double milesPerHour = windSpeed * 2.237;
    double chill = fahrenheit;
    // Negated so that a NaN wind speed enters the formula and yields NaN instead of returning the
    // temperature.
    if (!(milesPerHour < 3 || fahrenheit > 50)) {
        const double windFactor = std::pow(milesPerHour, 0.16);
        chill = 35.74 + 0.6215 * fahrenheit - 35.75 * windFactor + 0.4275 * fahrenheit * windFactor;
    }
    return (chill - 32) * 5 / 9;
}

}  // namespace MacroWeather
