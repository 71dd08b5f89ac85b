// The controller's IDataParameterHelper face: the fourteen
// run parameters read and written through the parameter manager.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/controller/SpectrometryRunParameter.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/UnitIds.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/manager/ZHWResourceInfo.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

using namespace Spectrometry;

// Stands in for the smoothing of a run that has other settings but no readable smoothing; see
// GetRunSpectrometerSettings.
constexpr int kDefaultSgSmoothing = 35;
// The one setting type that SetRunBandwidthSetting accepts; types 2 to 6 go through SetRunSetting.
constexpr int kBandwidthSetting = 8;

bool ReadRaw(const QUuid& parameter, unsigned run, QVariant& value, const QVariant& request = QVariant())
{
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    if (parameters == nullptr)
        return false;
    // The variant carries the request in and the answer out, so it has to be filled before the
    // call. The manager reports success as 0; after a failure the content is not to be used.
    value = request;
    return parameters->GetRunParameterDisplayText(value, run, parameter) == 0;
}

// An integer or a double; false when the value is no such number.
template <class Number>
bool ReadNumber(const QUuid& parameter, unsigned run, Number& value)
{
    QVariant raw;
    if (!ReadRaw(parameter, run, raw))
        return false;
    bool ok = false;
    Number read{};
    if constexpr (std::is_same_v<Number, int>)
        read = raw.toInt(&ok);
    else
        read = raw.toDouble(&ok);
    // The caller's variable is written only on success. Several callers rely on that and set a
    // preset beforehand, which then survives a missing run or a text that is no number.
    if (ok)
        value = read;
    return ok;
}

bool ReadInt(const QUuid& parameter, unsigned run, int& value)
{
    return ReadNumber(parameter, run, value);
}

bool ReadDouble(const QUuid& parameter, unsigned run, double& value)
{
    return ReadNumber(parameter, run, value);
}

// An empty text is a success here; GetRunWavelengthString adds its own test for that.
bool ReadText(const QUuid& parameter, unsigned run, QString& value)
{
    QVariant raw;
    if (!ReadRaw(parameter, run, raw))
        return false;
    value = raw.toString();
    return true;
}

// The solution runs of a measurement type, in the run group's order.
QList<int> FindSolutionRuns(const QUuid& measTypeId, const QUuid& runTypeId, int measType)
{
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    // A missing manager looks to the callers like a search without a match.
    if (parameters == nullptr)
        return {};
    return parameters->FindRunNumbers({{measTypeId, measType}, {runTypeId, SolutionRun}});
}

}  // namespace

bool SpectrometerController::WriteRunValue(const QUuid& parameter, unsigned run, const QVariant& value)
{
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    // False stands for both a missing manager and a refused write; the manager's own result is 0
    // on success.
    return parameters != nullptr && parameters->SetRunParameterValueByRunNumber(run, parameter, value) == 0;
}

bool SpectrometerController::ReadRunName(unsigned run, QString& name)
{
    return ReadText(RunNameParameterID, run, name);
}

const QUuid& SpectrometerController::RunParameterId(std::size_t parameter) const
{
    // The index must lie within the id array. Enumerators such as SpecRunType address it, in the
    // same order in which the ids are saved to the workbook.
    return m_runParameterIds[parameter];
}

bool SpectrometerController::ReadRunInteger(std::size_t parameter, unsigned run, int& value) const
{
    return ReadInt(RunParameterId(parameter), run, value);
}

bool SpectrometerController::WriteRunParameter(std::size_t parameter, unsigned run, const QVariant& value) const
{
    return WriteRunValue(RunParameterId(parameter), run, value);
}

bool SpectrometerController::RunIsOfKind(unsigned run, int measType, int runType) const
{
    // One variable serves both reads, so the run type has to be compared before the measurement
    // type overwrites it. A value that cannot be read counts as no match.
    int read = 0;
    if (!ReadInt(RunParameterId(SpecRunType), run, read) || read != runType)
        return false;
    return ReadInt(RunParameterId(SpecMeasType), run, read) && read == measType;
}

bool SpectrometerController::GetMatchingRunId(unsigned run, int measType, int runType, QUuid& runId)
{
    if (!RunIsOfKind(run, measType, runType))
        return false;
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    runId = parameters != nullptr ? parameters->GetRunIDForRunNumber(run) : QUuid();
    return true;
}

bool SpectrometerController::GetMatchingRunName(unsigned run, int measType, int runType, QString& name)
{
    return RunIsOfKind(run, measType, runType) && ReadRunName(run, name);
}

bool SpectrometerController::GetRunTypes(unsigned run, int& measType, int& runType)
{
    // Each output is written only when its own read succeeds, and the run type comes first: if
    // that fails, the measurement type is not read and both presets stand.
    return ReadInt(RunParameterId(SpecRunType), run, runType) && ReadInt(RunParameterId(SpecMeasType), run, measType);
}

bool SpectrometerController::SetRunWavelengthString(unsigned run, const QString& text)
{
    if (!WriteRunValue(RunParameterId(WavelengthStr), run, text))
        return false;
    // Reached only after a successful write, so a refused value does not mark the workbook as
    // changed.
    m_modified = true;
    return true;
}

bool SpectrometerController::GetRunWavelengthString(unsigned run, QString& text)
{
    // An empty text counts as none, though the output has then already been overwritten with it.
    return ReadText(RunParameterId(WavelengthStr), run, text) && !text.isEmpty();
}

bool SpectrometerController::SetRunWavelength(unsigned run, double wavelength)
{
    if (!WriteRunValue(RunParameterId(Wavelength), run, wavelength))
        return false;
    m_modified = true;
    return true;
}

bool SpectrometerController::GetRunWavelength(unsigned run, double& wavelength)
{
    if (ReadDouble(RunParameterId(Wavelength), run, wavelength))
        return true;
    // The output itself says "none" as well, for callers that do not look at the result.
    wavelength = -1;
    return false;
}

bool SpectrometerController::GetRunSGSmoothing(unsigned run, int& smoothing)
{
    if (ReadInt(RunParameterId(SGSmoothing), run, smoothing))
        return true;
    smoothing = -1;
    return false;
}

bool SpectrometerController::GetRunSGSmoothLock(unsigned run, int& lock)
{
    // The result is true in either case; a lock of -1 is the only sign that the run has none.
    if (!ReadInt(RunParameterId(SGSmoothLock), run, lock))
        lock = -1;
    return true;
}

bool SpectrometerController::SetRunBandwidth(unsigned run, double bandwidth)
{
    return WriteRunValue(RunParameterId(Bandwidth), run, bandwidth);
}

bool SpectrometerController::GetRunBandwidth(unsigned run, double& bandwidth)
{
    if (ReadDouble(RunParameterId(Bandwidth), run, bandwidth))
        return true;
    // GetRunSamplePeriodAndBandwidth ignores the result and passes this -1 on.
    bandwidth = -1;
    return false;
}

bool SpectrometerController::GetRunSpectrometerSettings(unsigned run, double& wavelength, int& integrationTimeMs,
                                                        int& scansToAverage, int& smoothAmount, int& sgSmoothing)
{
    // Each setting is read on its own: one that cannot be read becomes -1 and the rest are still
    // delivered. A single readable one makes the result true.
    bool any = false;
    auto readInt = [&](std::size_t parameter, int& value) {
        if (ReadInt(RunParameterId(parameter), run, value))
            any = true;
        else
            value = -1;
    };
    if (ReadDouble(RunParameterId(Wavelength), run, wavelength))
        any = true;
    else
        wavelength = -1;
    int microseconds = 0;
    readInt(IntegrationTime, microseconds);
    // The run stores microseconds and the caller gets whole milliseconds, so 2500 becomes 2. The
    // missing value is kept apart because -1 / 1000 is 0 in integer division and would pass for a
    // time.
    integrationTimeMs = microseconds == -1 ? -1 : microseconds / 1000;
    readInt(NumScansAvg, scansToAverage);
    readInt(SmoothAmt, smoothAmount);
    readInt(SGSmoothing, sgSmoothing);
    // The default is given only to a run that has at least one of the other settings. With none
    // readable, all five outputs stay at -1.
    if (any && sgSmoothing == -1)
        sgSmoothing = kDefaultSgSmoothing;
    return any;
}

bool SpectrometerController::GetRunSamplePeriodAndBandwidth(unsigned run, double& period, double& bandwidth)
{
    QVariant rates;
    // The answer is used as a map from sensor id to sample period. A sensor that is not in it
    // gives a period of 0, which FormatSamplePeriod turns into 0 with an empty unit; when the
    // rates cannot be read at all, the caller's period stays.
    if (ReadRaw(RatesParameterID, run, rates, QStringLiteral("NoFormat"))) {
        const QVariantMap map = rates.toMap();
        const auto entry = map.constFind(m_spectrometerSensorId.toString());
        period = entry == map.constEnd() ? 0.0 : entry->toDouble();
    }
    GetRunBandwidth(run, bandwidth);
    return true;
}

bool SpectrometerController::FindRuns(int measType, int runType, bool requireWavelength, unsigned solutionRun,
                                      QList<int>& runs, QList<QString>& names)
{
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    if (parameters == nullptr)
        return false;
    QList<QPair<QUuid, QVariant>> criteria = {{RunParameterId(SpecMeasType), measType},
                                              {RunParameterId(SpecRunType), runType}};
    // Solution run 0 means no restriction; any other number narrows the search to the runs that
    // carry it.
    if (solutionRun != 0)
        criteria.append({RunParameterId(SolnRunNum), solutionRun});
    const QList<int> found = parameters->FindRunNumbers(criteria);
    auto appendName = [&names](int run) {
        QString name;
        // A name that cannot be read is appended as an empty one, so that runs and names keep the
        // same length and belong together by index.
        ReadRunName(static_cast<unsigned>(run), name);
        names.append(name);
    };
    double wavelength = 0;
    for (const int run : found) {
        if (requireWavelength && !GetRunWavelength(static_cast<unsigned>(run), wavelength))
            continue;
        runs.append(run);
        appendName(run);
    }
    // The lists should come in empty: results are appended, and a run already there would make
    // this true without a match.
    return !runs.isEmpty();
}

bool SpectrometerController::FindFirstSolutionRun(int measType, int& run)
{
    const QList<int> found = FindSolutionRuns(RunParameterId(SpecMeasType), RunParameterId(SpecRunType), measType);
    if (found.isEmpty())
        return false;
    run = found.first();
    return true;
}

bool SpectrometerController::FindFirstSolutionRunWithWavelength(int measType, int& run)
{
    // The candidates come in the run group's order, and the first with a readable wavelength wins.
    // The output is left alone when there is none.
    for (const int candidate :
         FindSolutionRuns(RunParameterId(SpecMeasType), RunParameterId(SpecRunType), measType)) {
        if (RunHasWavelength(static_cast<unsigned>(candidate))) {
            run = candidate;
            return true;
        }
    }
    return false;
}

bool SpectrometerController::RunHasWavelength(unsigned run)
{
    double wavelength = 0;
    // Only readability counts, not the value, so a stored wavelength of 0 is accepted too.
    return GetRunWavelength(run, wavelength);
}

bool SpectrometerController::GetSolutionRunUsage(unsigned solutionRun, bool& hasConcentrationRuns,
                                                 bool& hasStandardRuns)
{
    // Both flags are set before the first return, so the caller has defined values even when there
    // is no experiment control.
    hasConcentrationRuns = false;
    hasStandardRuns = false;
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control == nullptr)
        return false;
    QList<int> runs = control->GetRunNumbers();
    std::sort(runs.begin(), runs.end());
    for (const int run : runs) {
        int owner = 0;
        int runType = 0;
        // The tests run from left to right, so the run type is read only for runs that belong to
        // this solution run. A run with either number unreadable is skipped.
        if (!ReadInt(RunParameterId(SolnRunNum), static_cast<unsigned>(run), owner) ||
            owner != static_cast<int>(solutionRun) ||
            !ReadInt(RunParameterId(SpecRunType), static_cast<unsigned>(run), runType))
            continue;
        if (runType == StandardRun)
            hasStandardRuns = true;
        else if (runType == ConcentrationRun)
            hasConcentrationRuns = true;
        // With both flags set, further runs could not change the answer.
        if (hasStandardRuns && hasConcentrationRuns)
            break;
    }
    return hasStandardRuns || hasConcentrationRuns;
}

bool SpectrometerController::RunBelongsToTab(unsigned run, int tab)
{
    int measType = 0;
    if (!ReadInt(RunParameterId(SpecMeasType), run, measType) || measType < 0 || measType > kLastMeasurementType)
        return false;
    const int owner = Spectrometry::TabForMeasurementType(measType);
    // The first test keeps a measurement type without a tab from matching a caller who passes a
    // negative tab.
    return owner >= 0 && owner == tab;
}

bool SpectrometerController::GetRunMeasTypeAndConcRun(unsigned run, int& concRun, int& measType)
{
    concRun = 0;
    measType = 0;
    if (!ReadInt(RunParameterId(SpecMeasType), run, measType))
        return false;
    int read = 0;
    // Only the measurement type is required. A run whose concentration run is missing or 0 still
    // succeeds with concRun 0, and UpdateContinuationRun passes that on.
    if (ReadInt(RunParameterId(ConcRunNum), run, read) && read != 0)
        concRun = read;
    return true;
}

bool SpectrometerController::GetRunConcGroup(unsigned run, int& group)
{
    return ReadInt(RunParameterId(ConcGroupNum), run, group);
}

bool SpectrometerController::ApplyRunIntegrationTime(unsigned run)
{
    int microseconds = 0;
    if (m_spectrometerSettings == nullptr || !ReadInt(RunParameterId(IntegrationTime), run, microseconds))
        return false;
    // The settings take the stored microseconds unchanged, unlike GetRunSpectrometerSettings,
    // which converts them for its caller.
    return m_spectrometerSettings->SetIntegrationTime(microseconds);
}

void SpectrometerController::RecordSettingChange(int settingType, int value)
{
    // A changed setting is written to a run only while one is being recorded; run 0 means that
    // there is none.
    if (m_recording && m_currentRunNumber != 0)
        SetRunSetting(settingType, value, m_currentRunNumber);
}

void SpectrometerController::SetRunBandwidthSetting(int settingType, double value, unsigned run)
{
    if (settingType == kBandwidthSetting && run != 0)
        WriteRunValue(RunParameterId(Bandwidth), run, value);
}

void SpectrometerController::SetRunSetting(int settingType, int value, unsigned run)
{
    static constexpr std::size_t kParameterOfSetting[] = {IntegrationTime, NumScansAvg, SmoothAmt, SGSmoothing,
                                                          SGSmoothLock};
    // This range fits the table above, whose first entry is type 2. Type 5, for example, gives
    // index 3, SGSmoothing. A new entry needs the upper limit raised with it.
    if (settingType < 2 || settingType > 6)
        return;
    WriteRunValue(RunParameterId(kParameterOfSetting[settingType - 2]), run, value);
}

bool SpectrometerController::FormatSamplePeriod(double period, int& value, QString& unit)
{
    // Zero, negative, infinite and NaN periods have no rate to show and give 0 without a unit. The
    // test also keeps the division below from meeting 0.
    if (!std::isfinite(period) || period <= 0) {
        value = 0;
        unit.clear();
        return true;
    }
    double scaled = 0;
    int unitId = UnitIds::Seconds;
    // Periods under a second are given as a rate: 0.5 s becomes 2 in hertz. Longer ones stay
    // times, and the fraction is cut off and not rounded: 90 s is 1.5 minutes and yields 1, while
    // 7200 s yields 2 hours.
    if (period < 1) {
        scaled = 1 / period;
        unitId = UnitIds::Hertz;
    } else if (period < 60) {
        scaled = period;
    } else if (period < 3600) {
        scaled = period / 60;
        unitId = UnitIds::Minutes;
    } else {
        scaled = period / 3600;
        unitId = UnitIds::Hours;
    }
    // A tiny period gives more samples a second than an int holds.
    value = scaled >= 2147483647.0 ? 2147483647 : static_cast<int>(scaled);
    unit = ZHWResourceInfo::Instance().GetUnitName(unitId);
    return true;
}
