#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>

class QuadrinDriver;

// Reads a classic Bluetooth module's identity with the iWRAP commands INFO
// and SET, and gives it the interfaces' settings, checking afterwards that
// each one took. Every byte goes through the wired link's pass-through; the
// waits go through the process clock. The pairing PIN is the shared
// setting of the computer's own Bluetooth links and never appears in the
// log.
class BluetoothModuleConfig {
public:
    static constexpr int kResponseBytes = 4096;
    static constexpr int kMaxNameCharacters = 31;

    struct Version {
        int major = 0;
        int minor = 0;
        int patch = 0;
        int build = 0;
    };

    // The link is not owned; null makes every operation fail.
    explicit BluetoothModuleConfig(QuadrinDriver* link) : m_link(link) {}

    // Fills the address, its text, the name and the version from the
    // module's answers; false when a command could not be sent or read, or a
    // piece was not found (the others are still read).
    bool ReadInfo();
    // Writes the settings with the name the caller set, clears the pairings
    // and checks every setting in the module's answer.
    bool ApplySettings();

    // A module name from a template with one %d-style field, given the
    // last two address bytes as one number ("VorrelLink Air %05d").
    static QString NameFromTemplate(const QString& nameTemplate, const std::array<quint8, 6>& address);

    const std::array<quint8, 6>& Address() const { return m_address; }
    QString AddressText() const { return m_addressText; }
    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name.left(kMaxNameCharacters); }
    Version FirmwareVersion() const { return m_version; }
    // The module's last INFO and SET answers, as one text.
    QByteArray Response() const { return m_response; }

private:
    bool Send(const QByteArray& text);
    bool ReadAppend(int limit);
    bool ReadVersion();
    bool ReadAddress();

    QuadrinDriver* m_link;
    QByteArray m_response;
    std::array<quint8, 6> m_address{};
    QString m_addressText;
    QString m_name;
    Version m_version;
};
