/*
 * Acts as a BLE balance that takes commands and replies on the same characteristic. OnWrite joins
 * written bytes into commands, logs them and answers through the radio with the display line set
 * at that moment. The constructor registers the object and the destructor unregisters it by
 * address, so the radio must outlive it. The mutex guards the display line, pending bytes, command
 * log and silent flag.
 */
#include "sim/devices/radio/BleBalance.h"

namespace SimDevices {

namespace {

// A 16-byte UUID whose characteristic id (the complement of the sum of its
// four little-endian words) is id: the first word makes up the difference
// from three fixed ones.
Platform::BleUuid BalanceUuidWithId(std::uint32_t id)
{
    constexpr std::uint32_t kRestWords[] = {0x11D2F3A1, 0x8000A0C9, 0x9B5E2F01};
    // All four words must add up to ~id, so the rest is subtracted from it, wrapping modulo 2^32.
    // For 0x70C399CD, ~id is 0x8F3C6632 and the first word becomes 0x620AA2C7.
    std::uint32_t first = ~id;
    for (const std::uint32_t word : kRestWords)
        first -= word;
    Platform::BleUuid uuid{};
    const std::uint32_t words[] = {first, kRestWords[0], kRestWords[1], kRestWords[2]};
    // Low byte first: 0x11D2F3A1 is stored as A1 F3 D2 11.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            uuid[std::size_t(w * 4 + b)] = static_cast<std::uint8_t>(words[w] >> (8 * b));
    return uuid;
}

}  // namespace

BleBalance::BleBalance(Platform::SimulatedBleRadio& radio, std::uint64_t address) : m_radio(radio), m_address(address)
{
    m_radio.Register(*this);
}

BleBalance::~BleBalance()
{
    m_radio.Unregister(m_address);
}

Platform::BleUuid BleBalance::ServiceUuid()
{
    return BalanceUuidWithId(0x70C399CD);
}

Platform::BleUuid BleBalance::LineUuid()
{
    return BalanceUuidWithId(0x6EC399CD);
}

bool BleBalance::Advertise(const QString& localName, int rssi)
{
    Platform::BleAdvertisement advertisement;
    advertisement.address = m_address;
    advertisement.localName = localName;
    advertisement.rssi = rssi;
    return m_radio.Advertise(advertisement);
}

void BleBalance::SetDisplay(const QByteArray& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_display = line;
}

void BleBalance::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

QStringList BleBalance::Commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

std::vector<Platform::SimulatedBlePeripheral::Service> BleBalance::Services() const
{
    return {{ServiceUuid(), {LineUuid()}}};
}

void BleBalance::OnWrite(const Platform::BleUuid& characteristic, const std::vector<std::uint8_t>& bytes)
{
    // Writes to another characteristic are dropped without being logged.
    if (characteristic != LineUuid())
        return;
    QByteArray answer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.append(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
        // A command may span writes: "P\r" followed by "\n" counts once. Two "P" commands in one
        // write put two display lines into one notification.
        for (int end = m_pending.indexOf("\r\n"); end >= 0; end = m_pending.indexOf("\r\n")) {
            const QString command = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 2);
            m_commands.append(command);
            if (command == QLatin1String("P") && !m_silent)
                answer += m_display;
        }
    }
    // Outside the lock: the notification runs into the listening driver.
    if (!answer.isEmpty())
        m_radio.Notify(m_address, LineUuid(), std::vector<std::uint8_t>(answer.cbegin(), answer.cend()));
}

}  // namespace SimDevices
