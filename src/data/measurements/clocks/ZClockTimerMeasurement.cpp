/*
 * Implements a clock column that works in one of two ways, chosen by m_tracksRuns. A column that
 * tracks runs passes the start and stop of a recording on to the ZClockTimerBase engine and marks
 * its values pending in preview states. The other kind ignores both calls and gets its data sets
 * from CreateFixedLengthDataSet. m_useFixedLengthDataSets decides whether such data sets are
 * filled to an end value, and whether SetPeriod restores their length after respacing them.
 */
#include "data/measurements/clocks/ZClockTimerMeasurement.h"

#include "core/support/NumberHelpers.h"
#include "core/support/XmlAttributes.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QList>

#include <cmath>
#include <limits>

namespace {
constexpr int kClockTimerDataGroup = 7;
constexpr double kSpacingTolerance = 2.220446049250313e-16;
const QString kTracksRunsAttribute = QStringLiteral("TracksRuns");
const QString kFixedLengthAttribute = QStringLiteral("UseFixedLengthDataSets");
const QString kNextGroupNumberAttribute = QStringLiteral("NextGroupNumber");
}  // namespace

ZClockTimerMeasurement::ZClockTimerMeasurement(const QUuid& euid, bool tracksRuns, bool useFixedLengthDataSets)
    : ZFixedSettingsColumnFace(euid),
      m_tracksRuns(tracksRuns),
      m_useFixedLengthDataSets(useFixedLengthDataSets),
      m_nextGroupNumber(1)
{
    ApplyClockUnits();
    SetDataGroup(kClockTimerDataGroup);
    // Goes straight to the base version, which only stores the period; there are no data sets yet
    // to rebuild.
    ZClockTimerBase::SetPeriod(DefaultPeriod);
}

ZClockTimerMeasurement::ZClockTimerMeasurement()
    : ZFixedSettingsColumnFace(QUuid()), m_tracksRuns(false), m_useFixedLengthDataSets(false), m_nextGroupNumber(0)
{
    ApplyClockUnits();
}

ZClockTimerMeasurement::~ZClockTimerMeasurement() = default;

int ZClockTimerMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::ClockTimer;
}

double ZClockTimerMeasurement::GetResolution() const
{
    // Without data sets there is no stored spacing to examine, so the period itself is the answer.
    if (GetDataSetCount(AllDataSetsFilter) == 0)
        return ZClockTimerBase::GetPeriod();
    double resolution = ResolutionBound;
    for (ZDataSet* dataSet : DataSets()) {
        if (!dataSet->HasUniformDependentInterval())
            continue;
        const double interval = dataSet->GetDependentInterval();
        if (CompareWithTolerance(interval, resolution, kSpacingTolerance) < 0)
            resolution = interval;
    }
    return resolution;
}

ZDataResultCode ZClockTimerMeasurement::GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const
{
    minimum = ZDataValue(0.0);
    maximum = ZDataValue(kTypicalMaximum);
    return ZDataResultCode::NoError;
}

bool ZClockTimerMeasurement::IsPreviewState() const
{
    return GetRecordingState() == 2 || GetRecordingState() == 4;
}

bool ZClockTimerMeasurement::IsReplaying() const
{
    return m_tracksRuns && GetRecordingDataSet() != nullptr && IsPreviewState();
}

// ---- Period and data sets ----

bool ZClockTimerMeasurement::SetPeriod(double period)
{
    const double current = ZClockTimerBase::GetPeriod();
    // An unchanged or unusable period goes to the base alone, so the data sets are not rebuilt and
    // keep their values.
    if (period == current || !IsUsablePeriod(period))
        return ZClockTimerBase::SetPeriod(period);
    // Has to come before the loop, because ReplaceWithIntervalCaches makes its caches from the
    // stored period.
    ZClockTimerBase::SetPeriod(period);
    for (ZDataSet* dataSet : DataSets()) {
        double end = std::numeric_limits<double>::quiet_NaN();
        const unsigned count = dataSet->GetSampleCount();
        ZDataValue last;
        // The count is tested before count - 1 is formed, which would wrap around at 0. A
        // fixed-length data set ending at 10.0 is extended to 10.0 again on the new spacing; in
        // other cases the end stays NaN and the data set comes out empty.
        if (m_useFixedLengthDataSets && count > 0 && dataSet->GetDependentValue(count - 1, last) == ZDataResultCode::NoError)
            end = last.ToDouble();
        ReplaceWithIntervalCaches(*dataSet, end);
    }
    return true;
}

void ZClockTimerMeasurement::CreateFixedLengthDataSet(QUuid& dataSetId, const QString& nameTemplate, double endValue)
{
    if (m_tracksRuns)
        return;
    const int number = m_nextGroupNumber;
    // With number 3, a template holding the placeholder gets "3" in its place, one without it is
    // used as it stands, and an empty one sets no name.
    const QString name = nameTemplate.isEmpty() ? QString()
                         : nameTemplate.contains(kNumberPlaceholder)
                             ? QString(nameTemplate).replace(kNumberPlaceholder, QString::number(number))
                             : nameTemplate;
    const QUuid id = ZExperimentUIDManager::Instance().CreateUID();
    ZDataSet* dataSet = MakeTimeDataSet(id, FixedLengthGroupType, number, false);
    if (dataSet == nullptr)
        return;
    // Counted up only once the data set exists, so a failed attempt uses up no number.
    ++m_nextGroupNumber;
    if (m_useFixedLengthDataSets)
        dataSet->FillRange(0.0, endValue, false, true);
    AddDataSetInternal(dataSet);
    if (!name.isEmpty())
        dataSet->SetName(name);
    // Written last, so the caller's id stays untouched on both early returns.
    dataSetId = id;
}

// ---- Collection ----

void ZClockTimerMeasurement::SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber,
                                               int state, double startValue, bool startFlag, double endLimit,
                                               bool collecting)
{
    if (!m_tracksRuns)
        return;
    ZClockTimerBase::SetRecordingState(dataSetId, dataGroupType, dataGroupNumber, state, startValue, startFlag,
                                       endLimit, collecting);
    ZDataSet* dataSet = GetRecordingDataSet();
    // Asked after the base call, which is what sets up the recording data set.
    const bool preview = dataSet != nullptr && IsPreviewState();
    if (preview)
        dataSet->SetPendingMode(true);
    // Set on each start, so a recording outside the preview states also clears a flag left from an
    // earlier one.
    SetAppendsPending(preview);
}

void ZClockTimerMeasurement::StopRecordingAt(double endLimit)
{
    if (!m_tracksRuns)
        return;
    SetAppendsPending(false);
    ZClockTimerBase::StopRecordingAt(endLimit);
}

void ZClockTimerMeasurement::BeginTimedFill(double start, double step, int state, double endLimit)
{
    SetRecordingStateValue(state);
    // Marks the change for the whole of the steps below. Any exit added between here and the end
    // has to reset it.
    SetChangingRecording(true);
    if (ZDataSet* dataSet = GetRecordingDataSet()) {
        // An interval of 0.0 stands for uneven spacing and leaves the start as given. Otherwise
        // the start snaps to the nearest multiple: with an interval of 0.5, -1.3 is -2.6 steps,
        // rounds to -3 and becomes -1.5.
        const double interval = dataSet->HasUniformDependentInterval() ? dataSet->GetDependentInterval() : 0.0;
        // Rounded with its sign: a start before the trigger stays before it.
        if (interval != 0.0 && std::isfinite(start / interval))
            start = std::round(start / interval) * interval;
        dataSet->StartTimedFill(start, step);
        // Fixed-length data sets take no end limit from the run.
        if (!m_useFixedLengthDataSets) {
            dataSet->SetEndLimit(endLimit);
            SetEndLimit(true);
        }
    }
    SetChangingRecording(false);
}

// ---- XML ----

void ZClockTimerMeasurement::SaveToXml(QDomElement& element) const
{
    WriteBoolAttribute(element, kTracksRunsAttribute, m_tracksRuns);
    WriteBoolAttribute(element, kFixedLengthAttribute, m_useFixedLengthDataSets);
    // A negative number is written as 0, since the unsigned cast would turn it into a huge one.
    element.setAttribute(kNextGroupNumberAttribute, QString::number(uint(std::max(m_nextGroupNumber, 0))));
    ZClockTimerBase::SaveToXml(element);
}

bool ZClockTimerMeasurement::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZClockTimerBase::LoadFromXml(element);
    ReadBoolAttribute(element, kTracksRunsAttribute, m_tracksRuns);
    ReadBoolAttribute(element, kFixedLengthAttribute, m_useFixedLengthDataSets);
    // Reset first, so a number the reader does not set ends as 0 and not as the one from before
    // the load.
    m_nextGroupNumber = 0;
    ReadIntAttribute(element, kNextGroupNumberAttribute, m_nextGroupNumber);
    return loaded;
}
