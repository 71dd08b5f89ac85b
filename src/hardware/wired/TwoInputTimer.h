#pragma once

class IInterfaceHost;
class QuarvoSensor;

// A two-input timer (sensor 1129) samples at the period of the paired or
// rotary sensor on its first digital input, on whichever interface it is
// plugged. That sensor, found on the host's digital hub; null for any other
// sensor, or when no such sensor is on that input.
QuarvoSensor* PeriodGivingSensorOfTimer(IInterfaceHost* host, const QuarvoSensor& timer);
