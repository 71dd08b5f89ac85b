#pragma once

#include "data/measurements/clocks/IClockTimerMeasurement.h"
#include "data/measurements/clocks/ZClockTimerBase.h"
#include "data/measurements/base/ZComputedColumnFace.h"
#include "data/measurements/base/ZDataMeasurementFace.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

// The user's clock-timer column. A column that tracks runs records one data
// set per run while collecting; one that does not keeps the data sets made
// by CreateFixedLengthDataSet, numbered from its next group number.
class ZClockTimerMeasurement final
    : public ZFixedSettingsColumnFace<ZDataMeasurementFace<ZClockTimerBase, ZData::IClockTimerMeasurement>> {
public:
    // The spacing of a new column.
    static constexpr double DefaultPeriod = 0.1;
    // Data-group type of the data sets made on request.
    static constexpr int FixedLengthGroupType = 2;

    ZClockTimerMeasurement(const QUuid& euid, bool tracksRuns, bool useFixedLengthDataSets);
    // Before LoadFromXml.
    ZClockTimerMeasurement();
    ~ZClockTimerMeasurement() override;

    bool UsesFixedLengthDataSets() const { return m_useFixedLengthDataSets; }
    int GetNextGroupNumber() const { return m_nextGroupNumber; }

    // ---- IClockTimerMeasurement ----
    // A usable new period rebuilds every data set: fixed-length data sets
    // keep their last value as their end.
    bool SetPeriod(double period) override;
    double GetPeriod() const override { return ZClockTimerBase::GetPeriod(); }
    void CreateFixedLengthDataSet(QUuid& dataSetId, const QString& nameTemplate, double endValue) override;
    void CreateFixedLengthDataSet(QUuid& dataSetId, const QString& nameTemplate) override
    {
        CreateFixedLengthDataSet(dataSetId, nameTemplate, 0.0);
    }

    // ---- Fixed answers ----
    int GetDataSourceType() const override;
    bool TracksRuns() const override { return m_tracksRuns; }
    bool HasRecordedValues() const override { return true; }
    // The period without data sets; otherwise the finest regular spacing,
    // at most 1e-8.
    double GetResolution() const override;
    int GetIndependentVariableType() const override { return 1; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return 2; }
    int GetIndependentVariable(QUuid&) const override { return 2; }
    bool IsLive() const override { return true; }
    bool UsesRecordedSampleRates() const override { return true; }
    double GetSamplePeriod() const override { return 0.0; }
    double GetSamplePeriodForRate() const override { return 0.0; }
    double GetDataSetSampleRate(const QUuid&) const override { return ZClockTimerBase::GetPeriod(); }
    ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const override;
    bool IsReplaying() const override;

    // ---- Collection: only a column that tracks runs records ----
    void SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                           double startValue, bool startFlag, double endLimit, bool collecting) override;
    void SetRecordingDataSet(const QUuid&, int) override {}
    void StopRecordingAt(double endLimit) override;
    // Snaps the start to the recording's spacing and fills from it.
    void BeginTimedFill(double start, double step, int state, double endLimit) override;

    // "TracksRuns", "UseFixedLengthDataSets", "NextGroupNumber", then the period and the base element.
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

private:
    bool IsPreviewState() const;

    bool m_tracksRuns;
    bool m_useFixedLengthDataSets;
    int m_nextGroupNumber;
};
