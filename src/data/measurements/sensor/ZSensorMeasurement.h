#pragma once

#include "data/datasets/ZDataSetNotifier.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace Drosk {
class IInterface;
class IMeasurement;
class ISensor;
class MeasurementNumFmtDigitsCountChangedEventArgs;
class MeasurementPreferredColorChangedEventArgs;
}  // namespace Drosk

namespace ZData {
class ZDataChangedEventArgs;
}

// The column of one measurement of a connected sensor. Bound to a hardware
// measurement, it takes its names, units, generic type, number format,
// accuracy, display range and colour from it and follows its colour and
// digit-count changes unless the user changed them. During collection it
// makes one run data set, keyed by the run id, and attaches it to the
// hardware's data stream.
//
// Threads: the column lives on the data-engine thread. Samples never pass
// through it: the provider's thread hands each block to the data set, which
// appends it under its write lock and posts its notices to the data-engine
// thread. A colour or digit-count change the hardware raises elsewhere is
// handed to the data-engine thread the same way before the column changes.
class ZSensorMeasurement final : public ZDataMeasurementFace<ZDataMeasurement, ZData::ISensorMeasurement> {
public:
    // The hardware sensor type and measurement id of the user-defined
    // measurement, whose generic type and units the user may change.
    static constexpr int UserDefinedSensorType = 20165;
    static constexpr int UserDefinedMeasurementId = 5;

    // Made by the repository's factory; a real id keeps the stored names.
    ZSensorMeasurement(const QUuid& euid, const QUuid& realSensorMeasurementId);
    // For a new hardware measurement, its uuid as the EUID.
    explicit ZSensorMeasurement(const QUuid& euid);
    // For loading; the data group comes from the XML.
    ZSensorMeasurement();
    ~ZSensorMeasurement() override;

    // ---- Binding ----
    // False for null or while bound.
    bool AttachHardwareMeasurement(Drosk::IMeasurement* measurement);
    void DetachHardwareMeasurement();
    // ZSensorConnected or ZSensorDisconnected, from the sensor's state.
    void RaiseSensorMeasurementEvent();
    bool IsOnMultiSensorInterface() const { return m_onMultiSensorInterface; }
    bool IsUserDefinedHardwareMeasurement() const;
    QUuid GetRealSensorMeasurementID() const { return m_realSensorMeasurementId; }
    bool GetUserChangedOutputFormatMode() const { return m_userChangedOutputFormatMode; }
    bool GetUserChangedDigitsCount() const { return m_userChangedDigitsCount; }

    // ---- ISensorMeasurement ----
    Drosk::ISensor* GetHardwareSensor() const override;
    Drosk::IMeasurement* GetHardwareMeasurement() const override { return m_hardware; }
    bool IsHardwareConnected() const override;
    bool QueryHardwareMeasurementOption() const override;

    // ---- Constant answers ----
    int GetDataSourceType() const override { return ZDataSourceType::SensorMeasurement; }
    int GetSourceKind() const override { return 1; }
    int GetValueType() const override { return 1; }
    bool IsValid() const override { return true; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool TracksRuns() const override { return true; }
    bool DependsOnParameters() const override { return false; }
    bool HasExpression() const override { return false; }
    bool AllowsCustomUnits() const override { return IsUserDefinedHardwareMeasurement(); }
    bool CanChangeGenericType(int, int, bool) const override { return IsUserDefinedHardwareMeasurement(); }
    bool CanChangeBaseUnit() const override { return IsUserDefinedHardwareMeasurement(); }
    int GetNaturalIndependentVariableType(int) const override { return 1; }
    bool KeepsOwnIndependentValues() const override { return false; }

    // ---- Answers from the hardware (defaults when unbound) ----
    int GetIndependentVariableType() const override;
    bool IsLive() const override;
    double GetSamplePeriod() const override;
    bool IsDataSetLive(const QUuid& dataSetId) const override;
    double GetSamplePeriodForRate() const override;
    int GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid& euid) const override;
    int GetIndependentVariable(QUuid& euid) const override;
    bool UsesRecordedSampleRates() const override;
    double GetDataSetSampleRate(const QUuid& dataSetId) const override;
    ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const override;
    bool QueryErrorState(bool& flag) const override;
    double GetResolution() const override;
    void ResetAccuracyDefaults() override;

    // ---- Settings the user changes ----
    int SetNumberFormatter(const ZNumberFormatter& formatter) override;
    void SetCustomGenericTypeString(const QString& text) override;
    void SetCustomUnitString(const QString& text, int reason) override;
    void SetGenericTypeAndBaseUnit(int genericType, int unit, bool alsoDefault, int reason) override;
    void SetCustomGenericType(int genericType, const QString& unitText, int reason) override;

    // ---- Names ----
    QString GetChannelIDName() const override { return m_channelIdName; }
    void SetChannelIDName(const QString& name) override;
    bool GetShowChannelIDName() const override { return m_showChannelIdName; }
    void SetShowChannelIDName(bool show) override;
    bool GetChannelIDInSymbol() const override { return m_channelIdInSymbol; }
    void SetChannelIDInSymbol(bool inSymbol) override;
    // The names as shown, with the channel text where it is shown.
    QString GetDefaultLongName() const override;
    QString GetDefaultShortName() const override;
    QString GetDefaultSymbolName() const override;
    // With flag 1 the channel text is joined whether or not it is shown;
    // with AppendSymbolFlag the symbol then follows.
    QString GetName(int kind, uint flags) const override;
    // The stored name, or the shown name while the channel text is shown.
    bool IsLongName(const QString& text) const override;
    QStringList GetLongNameMatches() const override;
    bool IsShortName(const QString& text) const override;
    bool IsSymbolName(const QString& text) const override;

    // ---- Collection ----
    // Each does nothing while the hardware is not connected.
    void SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                           double startValue, bool startFlag, double endLimit, bool collecting) override;
    void SetRecordingDataSet(const QUuid& dataSetId, int state) override;
    // Without the connection test and without a stream.
    void BeginRecordingUnbound(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state) override;
    // Nothing while a replay timer is attached.
    void StopRecordingAt(double endLimit) override;
    void StopRecording() override;
    // When a trigger ends the pre-start: the recording data set keeps its
    // values from step before the start, moved to a whole number of sample
    // periods, and places later samples relative to it. Only while
    // connected.
    void BeginTimedFill(double start, double step, int state, double endLimit) override;
    // Manual sampling: the current reading becomes the row at index, with
    // the value as its independent value. InvalidOperation unless the
    // recording state is 2, UnitializedStorage without a recording data set,
    // InvalidIndex for a negative index; else the data set's result.
    int SetRecordingValue(int index, const ZDataValue& value) override;
    // The recording data set's restart request (false, or nothing, without
    // one): its next block starts the values afresh at the current period.
    bool IsRecordingRestartPending() const override;
    void SetRecordingRestartPending(bool pending) override;

    // ---- XML ----
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

private:
    static constexpr int NumberFlag = 1;

    Drosk::IInterface* HardwareInterface() const;
    bool DecideMultiSensorInterface() const;
    // The sensor's first channel entry is on a single-entry interface of
    // type 1057: the names join the channel text in the port form.
    bool IsOnSingleEntryPortInterface() const;
    // Joins the channel texts to a name; nameForm selects GetName's variant.
    QString JoinChannelText(const QString& name, bool nameForm, int kind) const;
    bool NameMatches(const QString& text, int kind) const;
    void TakeUnitsFromHardware(Drosk::IMeasurement& measurement);
    void TakeNamesFromHardware(Drosk::IMeasurement& measurement);
    void SubscribeHardware(bool subscribe);
    void OnHardwareColorChanged(Drosk::IMeasurement& sender, Drosk::MeasurementPreferredColorChangedEventArgs& args);
    void OnHardwareDigitsChanged(Drosk::IMeasurement& sender,
                                 Drosk::MeasurementNumFmtDigitsCountChangedEventArgs& args);
    void ApplyHardwareColor(Drosk::IMeasurement* from, bool use, ColorValue color);
    void ApplyHardwareDigits(int digits);
    // A new data set of the recording, with storages for the hardware's
    // period, reserved for the samples up to a usable end limit (0: none);
    // null when none could be made.
    ZDataSet* MakeRecordingDataSet(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                                   double endLimit);
    bool UsesIntervalStorage(int state) const;
    void StartStream(ZDataSet& dataSet);
    void MarkPreview(ZDataSet& dataSet, int state);
    // A recording with an end limit waits for its first data before the
    // replay clock may run; the repository hears when they came.
    void AwaitFirstData(ZDataSet& dataSet, double endLimit);
    void OnFirstData(ZDataSet& dataSet, ZData::ZDataChangedEventArgs& args);
    void EndRecording(double endLimit);
    void RestoreAfterLoad(int oldBaseUnit, int oldGenericType);

    Drosk::IMeasurement* m_hardware = nullptr;
    QUuid m_realSensorMeasurementId;
    QString m_channelIdName;
    bool m_showChannelIdName = false;
    bool m_channelIdInSymbol = false;
    bool m_onMultiSensorInterface = false;
    bool m_userChangedOutputFormatMode = false;
    bool m_userChangedDigitsCount = false;
    // Carries hardware notices raised off the data-engine thread there.
    ZDataSetNotifier m_notifier;
};
