#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtXml/QDomElement>

#include <array>
#include <cstddef>
#include <cstdint>

class ByteStreamReader;

// The datasheet a smart sensor keeps in its own memory: a little-endian main
// block (header, measurement records, checksum) and, from version 2.0, an
// extension block of sub-blocks. Decode validates every length against the
// bytes there; WriteToElement writes the decoded datasheet as the attributes
// and Measurement children of a Sensor element. There is no writer of the
// binary form.
class BinaryDatasheet {
public:
    // The last error after a failed Decode.
    enum Error : quint32 {
        NoError = 0,
        TooManyMeasurements = 0x81000001,
        LengthMismatch = 0x81000002,
        Truncated = 0x81000003,
        MissingChecksum = 0x81000004,
        ChecksumMismatch = 0x81000005,
        TooLong = 0x81000006,
    };

    static constexpr int MaxMeasurements = 32;
    static constexpr int MaxLength = 8192;
    static constexpr int IconBytes = 32;
    static constexpr int ModelBytes = 10;
    // Inputs of a combining macro past this many are not read.
    static constexpr int MaxInputs = 16;
    // A rate with this bit set holds a period in whole seconds.
    static constexpr quint32 PeriodFlag = 0x80000000u;

    // Macro types of a measurement record.
    enum MacroType {
        MacroDirect = 0,
        MacroRawAnalog = 1,
        MacroRawDigital = 2,
        MacroFactoryCal = 3,
        MacroConversion = 4,
        MacroPolynomial = 5,
        MacroText = 6,
        MacroUserCal = 7,
        MacroCombination = 8,
    };

    struct Measurement {
        int id = 0;
        QString name;
        QString units;
        // Negative types (bytes of 128 and more) count as above 8.
        int macroType = 0;
        int dataSize = 0;
        int subKind = 0;
        int calFlags = 0;
        // The text of a type-6 macro.
        QString macroText;
        QVector<int> inputs;
        QVector<double> params;
        bool visibleSds = false;
        bool internal = false;
        bool trevaxoDefault = false;
        bool trevaxoDisplay = false;
        bool zeroOnRead = false;
        bool offsetZero = false;
        double accuracy = 0.0;
        int precision = 0;
        int display = 0;
        double minimum = 0.0;
        double maximum = 0.0;
        double typicalMin = 0.0;
        double typicalMax = 0.0;
        // From the extension block; the element writer does not use them.
        QVector<QString> wideTexts;
        QString extraText;
    };

    struct SupportedCommand {
        int id = 0;
        int size = 0;
    };

    // major × 65536 + minor of a four-character version text such as "2.01".
    static quint32 ParseVersion(const char text[4]);
    // Float numbers for IDs 20000..20999 and 30000..30999, fixed otherwise.
    static bool UsesFloatNumbers(int sensorId);

    // Clears everything decoded before; false with LastError set when the
    // bytes are not a valid datasheet. What was decoded before a failure
    // stays, for the caller to discard.
    bool Decode(const QByteArray& bytes);
    bool Decode(const std::uint8_t* data, std::size_t length);
    bool WriteToElement(QDomElement element) const;

    quint32 LastError() const { return m_lastError; }
    int SensorId() const { return m_sensorId; }
    int MaxDatasheet() const { return m_maxDatasheet; }
    int Length() const { return m_length; }
    int ExtensionLength() const { return m_extensionLength; }
    int ClassId() const { return m_class; }
    quint32 Version() const { return m_version; }
    const QString& Model() const { return m_model; }
    const QString& Name() const { return m_name; }
    const std::array<quint8, IconBytes>& Icon() const { return m_icon; }
    quint32 MinRate() const { return m_minRate; }
    quint32 MaxRate() const { return m_maxRate; }
    quint32 DefaultRate() const { return m_defaultRate; }
    quint32 Latency() const { return m_latency; }
    quint32 Warmup() const { return m_warmup; }
    const QVector<Measurement>& Measurements() const { return m_measurements; }
    const QVector<SupportedCommand>& SupportedCommands() const { return m_commands; }
    quint32 Checksum() const { return m_checksum; }
    bool FloatNumbers() const { return m_floatNumbers; }
    int SensorNumber() const { return m_sensorNumber; }
    const QString& SensorWideText() const { return m_sensorWideText; }

private:
    void Clear();
    double ReadNumber(ByteStreamReader& reader) const;
    void ReadHeader(ByteStreamReader& reader);
    Measurement ReadMeasurement(ByteStreamReader& reader) const;
    void ReadMacro(ByteStreamReader& reader, Measurement& measurement) const;
    void ReadFlags(int flags, Measurement& measurement) const;
    // Answers false when the checksum is missing or wrong (LastError set).
    bool CheckChecksum(ByteStreamReader& reader, const std::uint8_t* blockStart);
    void ReadExtension(ByteStreamReader& reader);
    // Answers false when the content did not end at the declared end.
    bool ReadSubBlock(ByteStreamReader& reader);
    Measurement* FindMeasurement(int id);

    quint32 m_lastError = NoError;
    int m_sensorId = 0;
    int m_maxDatasheet = 0;
    int m_length = 0;
    int m_extensionLength = 0;
    int m_class = 0;
    quint32 m_version = 0;
    QString m_model;
    int m_measurementCount = 0;
    std::array<quint8, IconBytes> m_icon{};
    QString m_name;
    quint32 m_minRate = 0;
    quint32 m_maxRate = 0;
    quint32 m_defaultRate = 0;
    quint32 m_latency = 0;
    quint32 m_warmup = 0;
    QVector<Measurement> m_measurements;
    QVector<SupportedCommand> m_commands;
    quint32 m_checksum = 0;
    bool m_floatNumbers = false;
    int m_sensorNumber = 0;
    QString m_sensorWideText;
};

// The first Measurement child whose ID reads as the base-10 integer id; a
// null element when none does.
QDomElement FindMeasurementElement(const QDomElement& element, int id);
