/*
 * Joins a driver to the simulated sensor by acting as the sensor's radio for its whole lifetime.
 * SendData passes writes on to the sensor, and Notify raises the sensor's packets as received
 * data.
 */
#include "sim/devices/bluetooth/SimulatedSensorLink.h"

namespace Sim {

SimulatedSensorLink::SimulatedSensorLink(SimulatedWirelessSensor& sensor) : m_sensor(sensor)
{
    m_sensor.AttachRadio(this);
}

SimulatedSensorLink::~SimulatedSensorLink()
{
    // Waits for a running Notify to end, so the link must not be destroyed from inside one.
    m_sensor.AttachRadio(nullptr);
}

bool SimulatedSensorLink::Connect(int timeoutMs)
{
    m_connectTimeout = timeoutMs;
    if (refuseConnection)
        return false;
    // Set first, so a handler of the event already sees the link as connected.
    connected = true;
    RaiseConnected();
    return true;
}

bool SimulatedSensorLink::Disconnect()
{
    IBLEDevice::Disconnect();
    RaiseDisconnected(0);
    return true;
}

bool SimulatedSensorLink::EnableNotifications(quint32 characteristicId, bool enable)
{
    if (refusedNotifications.count(characteristicId) != 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Disabling succeeds too but removes nothing from the list.
    if (enable)
        m_enabled.push_back(characteristicId);
    return true;
}

std::vector<quint32> SimulatedSensorLink::EnabledNotifications() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enabled;
}

bool SimulatedSensorLink::SendData(quint32 characteristicId, const quint8* bytes, int length, bool)
{
    if (refuseWrites) {
        RaiseError(characteristicId, 1);
        return false;
    }
    // The sensor only queues the bytes, so true does not mean handled.
    m_sensor.Write(characteristicId, bytes, length);
    return true;
}

void SimulatedSensorLink::Notify(quint32 characteristicId, const quint8* bytes, int length)
{
    RaiseDataReceived(characteristicId, bytes, length);
}

void SimulatedSensorLink::Lose()
{
    connected = false;
    RaiseDisconnected(-1);
}

void SimulatedSensorLink::FailLink(int code)
{
    RaiseLinkError(code);
}

}  // namespace Sim
