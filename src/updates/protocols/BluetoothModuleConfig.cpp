#include "updates/protocols/BluetoothModuleConfig.h"

#include <cstdio>
#include <vector>

#include "hardware/wired/serial/BTSocket.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "platform/clock/IMonotonicClock.h"
#include "updates/protocols/DeviceTextLog.h"

namespace {

constexpr int kAnswerWaitMilliseconds = 500;
constexpr int kSettingWaitMilliseconds = 200;
constexpr int kMarkerValueCharacters = 63;

void SleepForModule(int milliseconds)
{
    Platform::CurrentClock().Sleep(std::int64_t(milliseconds) * 1000000);
}

// The text after the marker, blanks and tabs skipped, up to CR, LF or the
// limit; empty when the marker is missing.
QByteArray ValueAfterMarker(const QByteArray& response, const char* marker, int limit)
{
    const int found = response.indexOf(marker);
    if (found < 0)
        return {};
    int position = found + int(qstrlen(marker));
    while (position < response.size() && (response[position] == ' ' || response[position] == '\t'))
        ++position;
    int end = position;
    while (end < response.size() && end - position < limit && response[end] != '\r' && response[end] != '\n' &&
           response[end] != '\0')
        ++end;
    return response.mid(position, end - position);
}

struct ModuleSetting {
    // What the module is sent and must show afterwards.
    QByteArray command;
    // The command as a log line may show it.
    QByteArray shown;
};

std::vector<ModuleSetting> ModuleSettings()
{
    const QByteArray authPrefix = "SET BT AUTH * ";
    return {
        {"SET BT NAME ", "SET BT NAME "},
        {authPrefix + BTSocket::BluetoothPin().toLatin1(), authPrefix + "****"},
        {"SET BT SSP 3 0", "SET BT SSP 3 0"},
        {"SET BT CLASS 240408", "SET BT CLASS 240408"},
        {"SET CONTROL INIT sdp add 00000000-deca-fade-deca-deafdecacaff Wireless iAP",
         "SET CONTROL INIT sdp add 00000000-deca-fade-deca-deafdecacaff Wireless iAP"},
        {"SET CONTROL CD 80 0", "SET CONTROL CD 80 0"},
        {"SET BT PAGEMODE 3 2000 1", "SET BT PAGEMODE 3 2000 1"},
        {"SET CONTROL ECHO 3", "SET CONTROL ECHO 3"},
    };
}

}  // namespace

bool BluetoothModuleConfig::Send(const QByteArray& text)
{
    return m_link && m_link->WritePassThrough(text.constData(), int(text.size()));
}

bool BluetoothModuleConfig::ReadAppend(int limit)
{
    if (!m_link || limit <= 0)
        return m_link != nullptr;
    QByteArray buffer(limit, '\0');
    int actual = 0;
    if (!m_link->ReadPassThrough(buffer.data(), limit, &actual))
        return false;
    m_response.append(buffer.constData(), qBound(0, actual, limit));
    return true;
}

bool BluetoothModuleConfig::ReadVersion()
{
    const QByteArray text = ValueAfterMarker(m_response, "WRAP THOR AI (", kMarkerValueCharacters);
    if (text.isEmpty()) {
        LogDeviceText(QStringLiteral("FAILED: Could not find BT Module version\r\n"));
        return false;
    }
    m_version = Version();
    std::sscanf(text.constData(), "%d.%d.%d", &m_version.major, &m_version.minor, &m_version.patch);
    const int build = text.indexOf("build");
    if (build >= 0)
        std::sscanf(text.constData() + build + 5, "%d", &m_version.build);
    return true;
}

bool BluetoothModuleConfig::ReadAddress()
{
    const QByteArray text = ValueAfterMarker(m_response, "SET BT BDADDR", kMarkerValueCharacters);
    if (text.isEmpty()) {
        LogDeviceText(QStringLiteral("FAILED: Could not find BT Module MAC Address\r\n"));
        return false;
    }
    const char* position = text.constData();
    std::array<quint8, 6> address{};
    for (int pair = 0; pair < 6; ++pair) {
        unsigned value = 0;
        int used = 0;
        const bool read = std::sscanf(position, "%02x%n", &value, &used) == 1;
        position += read ? used : 0;
        const bool colonMissing = pair < 5 && *position != ':';
        if (!read || colonMissing) {
            LogDeviceText(QStringLiteral("FAILED: Invalid BT Module MAC Address\r\n"));
            return false;
        }
        address[std::size_t(pair)] = quint8(value);
        if (pair < 5)
            ++position;
    }
    m_address = address;
    m_addressText = QString::fromLatin1(text.left(17));
    return true;
}

bool BluetoothModuleConfig::ReadInfo()
{
    if (!m_link)
        return false;
    Send("\r\n");
    Send("\r\n");
    m_response.clear();
    ReadAppend(kResponseBytes);
    m_response.clear();
    m_name.clear();

    if (!Send("INFO\n")) {
        LogDeviceText(QStringLiteral("FAILED: Could not write INFO command\r\n"));
        return false;
    }
    SleepForModule(kAnswerWaitMilliseconds);
    if (!ReadAppend(kResponseBytes - 1)) {
        LogDeviceText(QStringLiteral("FAILED: Could not read INFO data\r\n"));
        return false;
    }
    if (!Send("SET\n")) {
        LogDeviceText(QStringLiteral("FAILED: Could not write SETR command\r\n"));
        return false;
    }
    SleepForModule(kAnswerWaitMilliseconds);
    if (!ReadAppend(kResponseBytes - 1 - int(m_response.size()))) {
        LogDeviceText(QStringLiteral("FAILED: Could not read SET data\r\n"));
        return false;
    }

    bool result = ReadVersion();
    if (!ReadAddress())
        result = false;
    const QByteArray name = ValueAfterMarker(m_response, "SET BT NAME", kMaxNameCharacters);
    if (name.isEmpty()) {
        LogDeviceText(QStringLiteral("FAILED: Could not find BT Module Name\r\n"));
        return false;
    }
    m_name = QString::fromLatin1(name);
    return result;
}

bool BluetoothModuleConfig::ApplySettings()
{
    const std::vector<ModuleSetting> settings = ModuleSettings();
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (Send(settings[i].command) && i == 0)
            Send(m_name.toLatin1());
        const bool ended = Send("\r\n");
        SleepForModule(kSettingWaitMilliseconds);
        if (!ended)
            LogDeviceText(QStringLiteral("FAILED: Could not write BT command\r\n"));
    }
    if (!Send("SET BT PAIR *\r\n")) {
        LogDeviceText(QStringLiteral("FAILED: Could not clear pairing table\r\n"));
        return false;
    }
    const QString name = m_name;
    const bool reloaded = ReadInfo();
    if (!reloaded)
        LogDeviceText(QStringLiteral("FAILED: Could not reload BT info\r\n"));
    if (!m_response.contains(name.toLatin1())) {
        LogDeviceText(QStringLiteral("FAILED: Could not find BT name '%1'\r\n").arg(name));
        return false;
    }
    if (!reloaded)
        return false;
    for (const ModuleSetting& setting : settings) {
        if (!m_response.contains(setting.command.trimmed())) {
            LogDeviceText(QStringLiteral("FAILED: Could not find BT cmd '%1'\r\n")
                              .arg(QString::fromLatin1(setting.shown.trimmed())));
            return false;
        }
    }
    return true;
}

QString BluetoothModuleConfig::NameFromTemplate(const QString& nameTemplate, const std::array<quint8, 6>& address)
{
    return QString::asprintf(nameTemplate.toUtf8().constData(), address[4] * 256 + address[5]);
}
