#pragma once

#include "app/engine/shim/QuarvoLibShim.h"
#include "app/support/FakePage.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/api/NullHardwareMeasurement.h"
#include "hardware/api/NullInterface.h"
#include "hardware/api/NullInterfaceChannel.h"
#include "hardware/api/NullSensor.h"
#include "hardware/api/NullOutput.h"

#include <QtCore/QStringList>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ShimTestSupport {

// Declared ahead because the fake interface keeps a pointer to the root, while the root's own
// methods take the fakes defined before it.
class ShimHardware;

// Channel types.
inline constexpr int kDigital = 1;
// Has to stay equal to the 2 that FakeShimChannel::IsAnalogInputPort compares with.
inline constexpr int kAnalog = 2;

// A constant measurement of a fake sensor: its value, kind and options are
// the test's.
class FakeShimConstant final : public TestSupport::NullHardwareMeasurement {
public:
    FakeShimConstant(int measurementId, double current) : id(measurementId), value(current) {}
    int GetId() const override { return id; }
    QString GetName() const override { return name; }
    // An empty display name falls back to the plain name, so a test that sets only the name gets
    // it from both getters.
    QString GetDisplayName() const override { return displayName.isEmpty() ? name : displayName; }
    QString GetDescription() const override { return description; }
    double GetCurrentValue() const override { return value; }
    void SetCurrentValue(double current) override { value = current; }
    double GetDefaultValue() const override { return factoryValue; }
    int GetConstantType() const override { return kind; }
    bool IsRange() const override { return range; }
    // The three results are written in any case; the return value only says whether there are
    // option values. Labels without values therefore still give false.
    bool GetValueList(QStringList& labels, QVector<double>& values, bool& hasCustom) const override
    {
        labels = optionNames;
        values = optionValues;
        hasCustom = custom;
        return !optionValues.isEmpty();
    }
    Drosk::IDataStreamProvider* GetDataStreamProvider() const override { return nullptr; }
    // The field holds the opposite of the argument: SetDisabled(true) makes IsEnabled answer
    // false.
    void SetDisabled(bool disabled) override { enabled = !disabled; }
    bool IsEnabled() const override { return enabled; }
    // Constants are never calibrated.
    Drosk::ICalibration* GetCalibration() override { return nullptr; }

    int id;
    double value;
    QString name = QStringLiteral("Constant");
    QString displayName;
    QString description;
    double factoryValue = 0.0;
    int kind = 0;
    bool range = false;
    QStringList optionNames;
    QVector<double> optionValues;
    bool custom = false;
    bool enabled = true;
};

// A sensor whose answers the test sets.
class FakeShimSensor final : public TestSupport::NullSensor {
public:
    FakeShimSensor(int sensorId, Drosk::IInterface* on = nullptr) : id(sensorId), interface(on) {}

    QString GetName() const override { return name; }
    int GetId() const override { return id; }
    QUuid GetUuid() const override { return uuid; }
    // One field answers both this and IsInterfaceReady, so a test cannot have a sensor connected
    // while its interface is not ready.
    bool IsConnected() const override { return connected; }
    bool IsInterfaceReady() const override { return connected; }
    // Fixed at 0.1 and independent of defaultPeriod, so changing that field does not alter this
    // answer.
    double GetSampleRate(bool) const override { return 0.1; }
    Drosk::IInterface* GetInterface() const override { return interface; }
    bool SupportsZeroOnStart() const override { return supportsZero; }
    bool IsUserTurnedOn() const override { return turnedOn; }
    // Calls are counted even when zeroAnswer makes them fail, so a test can tell a refused zeroing
    // from one that was never asked for.
    bool Zero() override
    {
        ++zeroCalls;
        return zeroAnswer;
    }
    QString GetChannelText() const override { return channelText; }
    int GetChannelOrder() const override { return order; }
    const std::vector<Drosk::IInterfaceChannel*>& GetChannels() const override { return channels; }
    // Keeps the whole sequence rather than the last state: switching on and then off leaves true,
    // false in the list.
    void SetActive(bool on) override { active.append(on); }
    QString GetLongName() const override { return longName; }
    // Decided by the id alone, so a test chooses a digital sensor by constructing the fake with
    // one of these four ids.
    bool IsDigitalSensor() const override { return id == 1128 || id == 1129 || id == 266 || id == 2055; }
    bool IsPrimarySensor() const override { return primary; }
    std::vector<Drosk::IMeasurement*> GetConstantMeasurements() const override { return constants; }
    QVector<Drosk::ISensor*> GetRateLinkedSensors() const override { return rateLinked; }
    bool SupportsGain() const override { return supportsGain; }
    void SetGain(int step) override { gain = step; }
    int GetGain() const override { return gain; }
    bool HasWheelChoices() const override { return wheelChoices; }
    int GetWheelIndex() const override { return wheelIndex; }
    double GetDistanceForFullRotation() const override { return distance; }
    void SetDistanceForFullRotation(double metres) override { distance = metres; }
    int GetUKTimingConfigurationType() const override { return timingType; }
    void SetUKTimingConfiguration(int type, int mask) override
    {
        timingType = type;
        timingMask = mask;
    }
    bool CanChangeSign() const override { return changesSign; }
    bool IsSignChanged() const override { return signChanged; }
    double GetDefaultSampleRate() const override { return defaultPeriod; }
    // The numbers are periods, so the highest rate is the smallest one: by default 0.01 here
    // against 3.0 for the lowest rate.
    double GetMaxSampleRate(bool, bool) const override { return shortestPeriod; }
    double GetMinSampleRate() const override { return longestPeriod; }
    bool IsInSensorGroup6() const override { return group6; }
    bool IsPhotogateTimer() const override { return id == 221; }
    std::vector<Drosk::IMeasurement*> GetMeasurements() const override { return measurements; }

    int id;
    // Set by the constructor or by FakeShimInterface::Place, which overwrites whatever was there.
    Drosk::IInterface* interface;
    QString name = QStringLiteral("Sensor");
    // Each fake draws its own id, so a lookup by uuid can tell apart two sensors that share a
    // sensor id.
    QUuid uuid = QUuid::createUuid();
    bool connected = true;
    bool turnedOn = true;
    bool supportsZero = false;
    bool zeroAnswer = true;
    int zeroCalls = 0;
    QString channelText;
    int order = 0;
    // Place appends here and RemoveSensor does not take away, so after a removal the list still
    // names the old channels. To learn whether a channel is occupied, look at the channel's sensor
    // field.
    std::vector<Drosk::IInterfaceChannel*> channels;
    QList<bool> active;
    QString longName = QStringLiteral("Sensor 1");
    bool primary = false;
    // Not owned: the test keeps the constants alive for as long as the sensor can be asked for
    // them.
    std::vector<Drosk::IMeasurement*> constants;
    QVector<Drosk::ISensor*> rateLinked;
    bool supportsGain = false;
    // Stays at -1 until SetGain is called or a test writes it, which shows whether a gain was ever
    // set.
    int gain = -1;
    bool wheelChoices = false;
    int wheelIndex = 0;
    double distance = 0.0;
    int timingType = 32;
    int timingMask = 0;
    bool changesSign = false;
    bool signChanged = false;
    double defaultPeriod = 0.1;
    double shortestPeriod = 0.01;
    double longestPeriod = 3.0;
    bool group6 = false;
    std::vector<Drosk::IMeasurement*> measurements;
};

// A channel of a fake interface.
class FakeShimChannel final : public TestSupport::NullInterfaceChannel {
public:
    // The owner is only pointed to. Constructing a channel does not enter it in the owner's list;
    // FakeShimInterface::AddChannel does both.
    FakeShimChannel(int channelIndex, Drosk::IInterface* owner, int kind)
        : index(channelIndex), interface(owner), type(kind)
    {
    }
    int GetIndex() const override { return index; }
    Drosk::IInterface* GetInterface() const override { return interface; }
    Drosk::ISensor* GetSensor() const override { return sensor; }
    int GetKind() const override { return type; }
    QString GetDisplayName() const override { return QStringLiteral("Port %1").arg(index); }
    bool IsAnalogInputPort() const override { return type == 2; }
    bool IsPlugged() const override { return plugged; }
    // Asks the owning fake interface for a sensor on this channel alone.
    Drosk::ISensor* AddSensorById(int sensorId) override;

    int index;
    Drosk::IInterface* interface;
    int type;
    // Null while the channel is free. Place fills it, and RemoveSensor clears it on each channel
    // of the interface that holds the same sensor.
    Drosk::ISensor* sensor = nullptr;
    bool plugged = true;
};

// An output of a fake interface.
class FakeShimOutput final : public TestSupport::NullOutput {
public:
    // Without an owner GetInterface answers null. AddOutput passes none, so a test that needs the
    // link sets the interface field itself.
    explicit FakeShimOutput(int kind, Drosk::IInterface* owner = nullptr) : type(kind), interface(owner) {}
    Drosk::IInterface* GetInterface() const override { return interface; }
    QUuid GetUuid() const override { return uuid; }
    int GetType() const override { return type; }
    bool IsEnabled() const override { return on; }
    int GetOutputMode() const override { return mode; }
    double GetDCVoltage() const override { return amplitude; }
    // Knows two parameters, each with its own switch. With hasWave false, asking for the waveform
    // returns false and leaves the caller's value untouched, just as an unknown id does.
    bool GetParameterValue(int id, double& value) const override
    {
        if (id == Drosk::WaveformParameter && hasWave) {
            value = wave;
            return true;
        }
        if (id == Drosk::FrequencyParameter && hasFrequency) {
            value = frequency;
            return true;
        }
        return false;
    }

    int type;
    Drosk::IInterface* interface;
    QUuid uuid = QUuid::createUuid();
    bool on = false;
    int mode = 0;
    double amplitude = 2.5;
    bool hasWave = true;
    double wave = 3.7;
    bool hasFrequency = true;
    double frequency = 440.0;
};

// An interface whose answers the test sets; its channels and outputs are
// its own. Removing a sensor frees its channels and raises SensorRemoved.
class FakeShimInterface final : public TestSupport::NullInterface {
public:
    // With a null root the interface still makes, places and removes sensors, but raises no events
    // and enters them in no list.
    FakeShimInterface(int interfaceType, ShimHardware* root = nullptr) : type(interfaceType), hardware(root) {}

    QString GetName() const override { return name; }
    QString GetPreferredLabel() const override { return typeName; }
    int GetType() const override { return type; }
    int GetSubType() const override { return subtype; }
    // Independent of the label text, so a test can also set up a label that is present but empty,
    // or a text that is not reported as a label.
    bool HasLabel() const override { return hasLabel; }
    QString GetLabel() const override { return label; }
    QUuid GetUuid() const override { return uuid; }
    QVector<Drosk::IOutput*> GetOutputs() const override;
    QVector<Drosk::IInterfaceChannel*> GetChannels() const override;
    // Answers from the field named variant, which is the one to set for a test of accessory types.
    int GetAccessoryType() const override { return variant; }
    UsbDriver* GetUsbDriver() const override;
    QuarvoBLEDriver* GetBLEDriver() const override;
    bool HasSensorDisplayOrder() const override { return displayOrder; }
    bool RemoveSensor(Drosk::IInterfaceChannel* channel, bool, bool, Drosk::IInterfaceChannel*) override;
    // Makes a sensor of the id on the channels, as the hardware announces a
    // new sensor; null, making nothing, while refusing.
    Drosk::ISensor* AddSensor(QVector<Drosk::IInterfaceChannel*> channels, int sensorId, bool, bool) override;
    // Each call becomes one text that is easy to compare: kind 2 with value 1.5 is kept as "2
    // 1.5".
    bool SetAccessoryTrigger(int kind, double value) override
    {
        triggers.append(QStringLiteral("%1 %2").arg(kind).arg(value));
        return true;
    }
    QString GetAdvertisedName() const override { return advertisedName; }
    bool IsConnected() const override { return connected; }
    // Success depends on null, not on empty: a default QString gives false, while an
    // identification set to an empty but non-null text gives true. The two numbers are left as the
    // caller passed them.
    bool ReadOdoProbeInfo(int&, int&, QString& text) override
    {
        text = identification;
        return !identification.isNull();
    }

    // The reference stays good when more channels are added, since the vector holds pointers and
    // the channel itself does not move.
    FakeShimChannel& AddChannel(int index, int kind);
    FakeShimOutput& AddOutput(int kind);
    // Puts the sensor on the channel, as a detected sensor sits there.
    void Place(FakeShimSensor& sensor, FakeShimChannel& channel);

    int type;
    ShimHardware* hardware;
    int subtype = 0;
    QString name = QStringLiteral("Interface");
    QString typeName = QStringLiteral("Type name");
    QString advertisedName;
    bool hasLabel = false;
    QString label;
    QUuid uuid = QUuid::createUuid();
    int variant = 0;
    bool usbDriver = false;
    bool bleDriver = false;
    bool displayOrder = false;
    bool connected = true;
    QString identification;
    // Owned here, so the channels go with the interface, and raw pointers from GetChannels must
    // not be used after that.
    std::vector<std::unique_ptr<FakeShimChannel>> channels;
    std::vector<std::unique_ptr<FakeShimOutput>> outputs;
    QList<Drosk::IInterfaceChannel*> removedOn;
    // Makes AddSensor return null before anything is cleared, made or recorded.
    bool refusesSensors = false;
    // Making a sensor first removes what sits on its channels, announcing
    // each removal before the new sensor exists, as a wired interface clears
    // the way.
    bool clearsChosenChannels = false;
    bool madeSupportGain = false;
    // The sensors it made, with the channel indexes each was made on.
    std::vector<std::unique_ptr<FakeShimSensor>> made;
    // Runs parallel to made: entry i holds the channel indexes of sensor i, in the order the
    // caller passed them. Removed sensors keep their entries and stay alive in made, so pointers
    // taken earlier remain usable.
    QList<QVector<int>> madeOn;
    QStringList triggers;
};

// A hardware root that knows the test's sensors, restores by removing its
// interfaces and raising its restore notice, and counts what the shim asks.
class ShimHardware final : public TestSupport::FakeDrosk {
public:
    // Returns a copy of the list, so a caller can walk it while events change the member.
    QVector<Drosk::ISensor*> GetSensors() const override { return sensors; }
    QVector<Drosk::IInterface*> GetInterfaces() const override { return interfaces; }
    // Twins: at least two known sensors of the id.
    bool HasTwinSensors(int& id) const override;
    Drosk::ISensor* FindSensorByUuid(const QUuid& id) const override;
    void RestoreHardware() override;
    // Only records the request. The sensor stays among the known ones and no event is raised,
    // unlike a removal through FakeShimInterface::RemoveSensor.
    bool RemoveDigitalSensor(Drosk::ISensor* sensor) override
    {
        digitalRemoved.append(sensor);
        return true;
    }

    // Raises a sensor event (SensorAdded, SensorConnected ...).
    void Raise(ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&>& event, Drosk::ISensor& sensor);
    void Raise(ZEvent<Drosk::IDrosk&, Drosk::InterfaceEventArgs&>& event, Drosk::IInterface& interface);
    void Raise(ZEvent<Drosk::IDrosk&, Drosk::ChannelEventArgs&>& event, Drosk::IInterfaceChannel& channel);
    // Adds the sensor to the known ones and announces it.
    void AddSensor(FakeShimSensor& sensor);

    // Not owned. Filled by AddSensor or directly by the test, the second way without an event;
    // RestoreHardware empties it.
    QVector<Drosk::ISensor*> sensors;
    // No method here adds to this list, so a test appends its interfaces itself; RestoreHardware
    // empties it.
    QVector<Drosk::IInterface*> interfaces;
    QList<Drosk::ISensor*> digitalRemoved;
    int restores = 0;
    // Starts as true, so a false after a restore proves that the shim was seen stopped at that
    // moment and is not just the initial value.
    bool startedDuringRestore = true;
    // Set by the fixture's SetUp and cleared in TearDown before the shim is deleted, so that a
    // restore never asks a shim that is gone.
    QuarvoLibShim* shim = nullptr;
};

// A page event as the shim raised it: its name and the body text.
struct RaisedEvent {
    std::string name;
    // The text between the outer braces, without the braces themselves.
    std::string body;
};

// The shim on the fake hardware root, with the page that receives its
// events.
class ShimFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The page events raised so far, decoded; those of one name.
    std::vector<RaisedEvent> Events() const;
    std::vector<std::string> Bodies(const std::string& name) const;
    void ClearEvents();

    AppTestSupport::FakePage page;
    // Declared before the shim, which is constructed on it, so the root is destroyed after the
    // shim even without TearDown.
    ShimHardware hardware;
    std::unique_ptr<QuarvoLibShim> shim;
    // Index of the first page script that Events looks at; ClearEvents moves it to the end.
    std::size_t m_firstScript = 0;
};

}  // namespace ShimTestSupport
