#include "sim/devices/funcgen/SimulatedFunctionGenerator.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace SimulatedDevices {

void SimulatedFunctionGenerator::SetOvercurrent(bool overcurrent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overcurrent = overcurrent;
}

void SimulatedFunctionGenerator::SetRms(std::int32_t rms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rms = rms;
}

void SimulatedFunctionGenerator::FailRequest(int request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failing.insert(request);
}

QStringList SimulatedFunctionGenerator::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void SimulatedFunctionGenerator::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

int SimulatedFunctionGenerator::StatusReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statusReads;
}

std::array<std::uint8_t, 18> SimulatedFunctionGenerator::Descriptor() const
{
    std::array<std::uint8_t, 18> descriptor{18, 1};
    descriptor[8] = std::uint8_t(VendorId);
    descriptor[9] = std::uint8_t(VendorId >> 8);
    descriptor[10] = std::uint8_t(ProductId);
    return descriptor;
}

bool SimulatedFunctionGenerator::OnControlIn(std::uint8_t request, std::uint16_t, std::uint16_t,
                                             std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failing.count(request) || (request != 96 && request != 97) || length < 4)
        return false;
    ++m_statusReads;
    qToLittleEndian<qint32>(request == 96 ? (m_overcurrent ? 1 : 0) : m_rms, buffer);
    actual = 4;
    return true;
}

bool SimulatedFunctionGenerator::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                              const std::uint8_t*, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.append(QStringLiteral("%1 v=0x%2 i=0x%3")
                          .arg(request)
                          .arg(value, 4, 16, QLatin1Char('0'))
                          .arg(index, 4, 16, QLatin1Char('0')));
    return m_failing.count(request) == 0;
}

}  // namespace SimulatedDevices
