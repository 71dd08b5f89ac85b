/*
 * Supplies an interface, a sensor, a calibration and a measurement whose getters mostly read
 * public fields, so a test sets a field and the next call answers with it. The measurement ties
 * them together: it points to a sensor, which may point to an interface, and it holds its
 * calibration by value. Data and change events start only when the test calls Deliver, RaiseColor
 * or RaiseDigits; writing a field raises nothing. The pointers are not owned, so the test keeps
 * their targets alive. Getters not overridden here answer from the Null base classes.
 */
#pragma once

#include "hardware/api/ICalibration.h"
#include "hardware/api/IDataStreamProvider.h"
#include "hardware/api/IInterface.h"
#include "NullInterface.h"
#include "NullHardwareMeasurement.h"
#include "NullSensor.h"

#include <QtCore/QStringList>

namespace TestSupport {

// An interface whose answers the test sets.
class FakeInterface final : public NullInterface {
public:
    int GetType() const override { return type; }
    bool HasLabel() const override { return showsChannelText; }
    // Reads fixedChannelNames, so a test sets that field to control this flag.
    bool IsSpareFlagSet() const override { return fixedChannelNames; }
    // Does not look at showsChannelText: with the defaults HasLabel is false while the text is
    // still "CH 1", so callers that skip the HasLabel check show up in a test.
    QString GetLabel() const override { return channelText; }
    int GetSensorEntryCount(const Drosk::ISensor*) const override { return entryCount; }

    int type = 10;
    bool showsChannelText = false;
    bool fixedChannelNames = false;
    QString channelText = QStringLiteral("CH 1");
    int entryCount = 1;
};

// A sensor whose answers the test sets; connected and ready by default.
class FakeSensor final : public NullSensor {
public:
    QString GetName() const override { return name; }
    int GetId() const override { return typeId; }
    QUuid GetUuid() const override { return uuid; }
    bool IsConnected() const override { return connected; }
    bool IsInterfaceReady() const override { return ready; }
    bool IsPhotogateTimer() const override { return photogateTimer; }
    double GetSampleRate(bool) const override { return samplePeriod; }
    // The rate getters hand out the period fields. The minimum rate is therefore the larger
    // number: with slowestPeriod 2.0 and fastestPeriod 0.01, GetMinSampleRate gives 2.0 and
    // GetMaxSampleRate 0.01.
    double GetMinSampleRate() const override { return slowestPeriod; }
    double GetMaxSampleRate(bool, bool) const override { return fastestPeriod; }
    Drosk::IInterface* GetInterface() const override { return interface; }

    QString name = QStringLiteral("Temperature Probe");
    int typeId = 30;
    // Drawn anew for each sensor constructed, so two fakes do not match in lookups by uuid; the
    // value also differs between runs, so compare against the field and not a literal.
    QUuid uuid = QUuid::createUuid();
    bool connected = true;
    bool ready = true;
    bool photogateTimer = false;
    double samplePeriod = 0.1;
    // 0: no limit.
    double slowestPeriod = 0.0;
    double fastestPeriod = 0.0;
    Drosk::IInterface* interface = nullptr;
};

// Writes every calibration change into a log: "GenericType <type> <text>",
// "Unit <unit>", "CustomUnit <text>".
class FakeCalibration final : public Drosk::ICalibration {
public:
    void SetGenericType(int genericType, const QString& text) override
    {
        // The text goes in last, so a "%1" inside it is kept as written: type 7 with the text
        // "a%1" logs "GenericType 7 a%1". An empty text leaves a trailing space, which an expected
        // string must include.
        calls.append(QStringLiteral("GenericType %1 %2").arg(genericType).arg(text));
    }
    void SetUnit(int unit) override { calls.append(QStringLiteral("Unit %1").arg(unit)); }
    void SetCustomUnit(const QString& text) override { calls.append(QStringLiteral("CustomUnit ") + text); }

    // In call order and never cleared here; a test that checks a second step clears the list
    // itself.
    QStringList calls;
};

// A hardware measurement whose answers the test sets; it is its own data
// stream, and Deliver raises a block of (time, value) records from it.
class FakeHardwareMeasurement final : public NullHardwareMeasurement, public Drosk::IDataStreamProvider {
public:
    // The parameter fills the sensor field and not the member called owner, which stays null.
    // Without an argument both are null and GetSensor returns null.
    explicit FakeHardwareMeasurement(FakeSensor* owner = nullptr) : sensor(owner) {}

    QString GetName() const override { return name; }
    QString GetShortName() const override { return shortName; }
    QString GetSymbol() const override { return symbol; }
    QString GetChannelIdName() const override { return channelText; }
    bool IsChannelQualified() const override { return channelQualified; }
    int GetId() const override { return id; }
    int GetGenericType() const override { return genericType; }
    QUuid GetUuid() const override { return uuid; }
    Drosk::IDataStreamProvider* GetDataStreamProvider() const override
    {
        // The method is const but the interface asks for a mutable pointer, hence the cast; the
        // measurement itself must not be created const if the stream is to be changed through it.
        // The pointer is this object, so it lives as long as the measurement.
        return streams ? const_cast<FakeHardwareMeasurement*>(this) : nullptr;
    }
    Drosk::ISensor* GetSensor() const override { return owner != nullptr ? owner : sensor; }
    int GetUnitType() const override { return unitType; }
    int GetDefaultUnit() const override { return defaultUnit; }
    bool IsVisible() const override { return visible; }
    bool IsAvailable() const override { return available; }
    int GetIndependentVariableType() const override { return 1; }
    bool IsLive() const override { return live; }
    double GetSamplePeriod() const override { return samplePeriod; }
    bool IsDataSetLive() const override { return live; }
    // Derived from the same field as GetSamplePeriod, so the two cannot drift apart: 0.1 gives
    // 0.001.
    double GetSamplePeriodHundredth() const override { return samplePeriod / 100.0; }
    double GetMinimum() const override { return minimum; }
    double GetMaximum() const override { return maximum; }
    double GetTypicalMinimum() const override { return typicalMinimum; }
    double GetTypicalMaximum() const override { return typicalMaximum; }
    double GetResolution() const override { return 1e-6; }
    double GetPrecision() const override { return precision; }
    double GetAccuracy() const override { return accuracy; }
    int GetOutputFormatMode() const override { return outputFormatMode; }
    bool IsEnabled() const override { return enabled; }
    bool HasPreferredColor() const override { return hasPreferredColor; }
    ColorValue GetPreferredColor() const override { return preferredColor; }
    bool IsPreferred() const override { return preferred; }
    // Gives the same member each time, so calls made through this pointer can be read afterwards
    // in calibration.calls.
    Drosk::ICalibration* GetCalibration() override { return &calibration; }

    // Raises NewData with count records from the pairs.
    void Deliver(const double* pairs, int count)
    {
        // count is in records, not doubles: 3 needs six values in pairs, laid out time, value,
        // time, value. Neither streams nor enabled is checked here; streams acts only through
        // GetDataStreamProvider.
        Drosk::ZNewDataEventArgs args(pairs, count, this);
        NewData.Raise(*this, args);
    }
    void RaiseColor(bool use, ColorValue color)
    {
        // The stored values go in first and the passed ones after them. The fields are not
        // updated: after RaiseColor(true, 0x00FF00) on a fresh fake GetPreferredColor still gives
        // 0xFF0000, so a test whose handler reads the getters sets the fields itself.
        Drosk::MeasurementPreferredColorChangedEventArgs args(this, hasPreferredColor, use, preferredColor, color);
        PreferredColorChanged.Raise(*this, args);
    }
    void RaiseDigits(int digits)
    {
        // As with RaiseColor, outputFormatMode keeps its value: a fresh fake given 3 passes 1 and
        // then 3, and a second call starts from 1 again.
        Drosk::MeasurementNumFmtDigitsCountChangedEventArgs args(this, outputFormatMode, digits);
        NumFmtDigitsCountChanged.Raise(*this, args);
    }

    // Typed as the fake so that a test can change the sensor's fields through the measurement.
    FakeSensor* sensor;
    // Another owner, which takes the place of sensor when set.
    Drosk::ISensor* owner = nullptr;
    // Without a stream the measurement delivers no data.
    bool streams = true;
    FakeCalibration calibration;
    QString name = QStringLiteral("Temperature");
    QString shortName = QStringLiteral("Temp");
    QString symbol = QStringLiteral("T");
    QString channelText = QStringLiteral("1");
    bool channelQualified = false;
    int id = 1;
    int genericType = 7;
    QUuid uuid = QUuid::createUuid();
    int unitType = 0x0E00;
    int defaultUnit = 0x0E00;
    bool visible = true;
    bool available = true;
    bool live = true;
    double samplePeriod = 0.1;
    double minimum = -40.0;
    double maximum = 135.0;
    double typicalMinimum = 0.0;
    double typicalMaximum = 100.0;
    double precision = 1.0;
    double accuracy = 0.2;
    int outputFormatMode = 1;
    bool enabled = true;
    bool hasPreferredColor = true;
    ColorValue preferredColor = 0xFF0000;
    bool preferred = false;
};

}  // namespace TestSupport
