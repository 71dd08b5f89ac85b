// The controller's recordings: the page's record button turned into runs of
// the experiment control, each run's spectrometry identity and settings as
// run parameters, the symbols its data sets share, the manual sampling
// targets, and the wavelength offset kept across a reset.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/bridge/PageScriptText.h"
#include "app/spectrometry/controller/SpectrometryEventKeys.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/DataGroupTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZNamespaceFactory.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISpectrometerSettings.h"

#include <QtCore/QDebug>

#include <QtCore/QVector>

namespace {

using namespace Spectrometry;

// A calculation's own values are its data set of group (10, 1).
constexpr int kCalculationValuesGroupNumber = 1;
// Written to the solution's SGSmoothLock once a concentration or time run draws on it.
// StoreRunSettings writes only 0 or 1 there, so 2 tells this state apart from both.
constexpr int kSolutionInUseLock = 2;
// Keeps the group number asked for well away from the run number: solution run 7 asks
// CreateStandardsTable for 10007.
constexpr unsigned kStandardsGroupOffset = 10000;


void LogRecording(const char* text, const QString& value)
{
    qDebug().noquote() << QString::fromLatin1(text) + value;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A wavelength offset kept beyond any controller, for the next connection of
// the spectrometer of that name.
struct RememberedWavelengthOffset {
    bool set = false;
    QString name;
    double offset = 0.0;
};

// The static is made at the first call and lasts until the program ends, so it outlives each
// controller. There is a single slot: remembering another offset replaces the one before.
RememberedWavelengthOffset& WavelengthOffsetMemory()
{
    static RememberedWavelengthOffset memory;
    return memory;
}

}  // namespace

// ---- the record button ----

void SpectrometerController::SlotRecord(bool isChecked, bool showsKnowns)
{
    LogRecording("SlotRecord invoked with isChecked = ", BoolText(isChecked));
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    // Without an experiment control the mode is 0 and the start is refused through the null test
    // in mayStart.
    const int mode = control != nullptr ? control->GetActiveExperimentSettings().GetRecordingMode() : 0;
    const bool mayStart = isChecked && control != nullptr &&
                          (mode == ExperimentControls::RecordingModeContinuous ||
                           mode == ExperimentControls::RecordingModeManual) &&
                          control->IsIdle();
    // An unchecked button, another recording mode and a control that is not idle all lead to the
    // stop. StopRecording returns at once if no run number is set, so this is harmless when
    // nothing was recorded.
    if (!mayStart) {
        StopRecording();
        LogRecording("Leaving SlotRecord() with isChecked = ", BoolText(isChecked));
        return;
    }
    const bool pageOfTabs =
        m_currentPage == SolutionPage || m_currentPage == ConcentrationPage || m_currentPage == TimePage;
    // Only the absorbance tab needs the calibration, so intensity is recorded without it, and so
    // is the light page on any tab.
    if (pageOfTabs && m_currentTab == AbsorbanceTab && !m_fullyCalibrated) {
        // The flags sent mark what is still to be done: with the dark calibration made and the
        // reference open, the page gets 0 for dark and 1 for reference.
        if (!m_listenerId.isNull())
            SendPageEvent(SpectrometryEventKeys::CalibrationPending,
                          FormatEventBody("%1:%2,%3:%4", {SpectrometryEventKeys::PendingDarkCal,
                                                          m_darkCalibrated ? 0 : 1,
                                                          SpectrometryEventKeys::PendingRefCal,
                                                          m_referenceCalibrated ? 0 : 1}));
        // A run number of 0 makes a following StopRecording return at once, so the refused start
        // is not closed like a real run.
        m_currentRunNumber = 0;
        m_recording = false;
        ApplyLightSources();
        return;
    }
    if (control->CanStartRecording()) {
        LogRecording("SlotRecord invoked, we can start recording", QString());
        // A continued run already has its name, type and links from its first start, so this
        // branch skips InitializeRunParameters and StartPageRun and only moves the sampling
        // targets on to the next free row.
        if (m_continueRun) {
            const ZNumberedObjectID runId(ExperimentControls::RunNamespaceName, m_continuationRunNumber);
            LogRecording("SlotRecord invoked, resume recording with number ",
                         QString::number(m_continuationRunNumber));
            control->StartRecordingIntoCurrentRun(runId);
            UpdateManualSamplingTargets(-1, showsKnowns);
            m_currentRunNumber = static_cast<unsigned>(m_continuationRunNumber);
            m_recording = true;
            ApplyLightSources();
        } else {
            LogRecording("SlotRecord invoked, about to call StartRecording()", QString());
            ZNumberedObjectID runId;
            // StartRecording fills in runId, so the number can be read only after the call.
            // Everything below depends on it, StartPageRun through m_currentRunNumber.
            control->StartRecording(runId);
            m_currentRunNumber = static_cast<unsigned>(runId.GetNumber());
            m_recording = true;
            ApplyLightSources();
            // The general identity is written first; StartPageRun may then write the same
            // parameters again with values that need the chosen solution.
            InitializeRunParameters(m_currentRunNumber);
            StartPageRun(showsKnowns);
        }
        // Arms the closing work of StopRecording for this run. A start that gave no number leaves
        // it off, as there is no run to settle.
        m_closeRunOnStop = m_currentRunNumber != 0;
        LogRecording("SlotRecord invoked, send signal for run number ", QString::number(m_currentRunNumber));
    }
    LogRecording("Leaving SlotRecord() with isChecked = ", BoolText(isChecked));
}

// Adds what depends on the page. InitializeRunParameters must have run before, since the
// spectrometry number it stored is used for the names made here on the time page.
void SpectrometerController::StartPageRun(bool showsKnowns)
{
    const unsigned run = m_currentRunNumber;
    const QString runText = QString::number(run);
    unsigned solutionRun = 0;
    switch (m_currentPage) {
    case ConcentrationPage:
        LogRecording("SlotRecord invoked in Concentration page, started recording run number ", runText);
        // Without a chosen solution the concentration run is neither linked nor made the run to
        // continue, and no sampling target is set.
        if (!GetSelectedSolutionRun(solutionRun))
            return;
        if (run != 0) {
            int solutionNumber = -1;
            const bool named = ReadRunInteger(SpecRunNum, solutionRun, solutionNumber);
            if (!named)
                solutionNumber = -1;
            // Run 12 for a solution with number 3 is named "ConcRun12 for Solution 3". If the
            // solution has no number, the general name is used and -1 is stored as the run's
            // number.
            const QString name = named ? QStringLiteral("ConcRun%1 for Solution %2").arg(run).arg(solutionNumber)
                                       : QStringLiteral("Concentration Run");
            // Links the solution to its concentration run. StopRecording sets the link back to 0
            // if the run ends without data.
            WriteRunParameter(ConcRunNum, solutionRun, static_cast<int>(run));
            WriteRunValue(RunNameParameterID, run, name);
            int measType = 0;
            if (MeasurementTypeForTab(m_currentTab, true, measType))
                WriteRunParameter(SpecMeasType, run, measType);
            WriteRunParameter(SpecRunType, run, static_cast<int>(ConcentrationRun));
            // A concentration run carries the number of its solution and draws none of its own.
            WriteRunParameter(SpecRunNum, run, solutionNumber);
        }
        // From here on the record button goes on in this run, so each further press adds to the
        // same table rather than opening a new run.
        SetContinuationRun(true, static_cast<int>(run));
        ApplyRunSymbol(solutionRun, run, false);
        WriteRunParameter(SGSmoothLock, solutionRun, kSolutionInUseLock);
        UpdateManualSamplingTargets(-1, showsKnowns);
        return;
    case TimePage:
        LogRecording("SlotRecord invoked in Time page, started recording run number ", runText);
        StoreRunSettings(run);
        if (GetSelectedSolutionRun(solutionRun)) {
            // Has to come before ApplyRunSymbol: with true as its last argument, that call also
            // looks for the calculation's data set, which exists only after this line.
            CreateConcentrationCalculation(solutionRun, run);
            ApplyRunSymbol(solutionRun, run, true);
            WriteRunParameter(SGSmoothLock, solutionRun, kSolutionInUseLock);
        }
        return;
    case SolutionPage:
        LogRecording("SlotRecord invoked in Solution page, started recording run number ", runText);
        StoreRunSettings(run);
        // A solution run is its own solution, so the same number is passed twice.
        ApplyRunSymbol(run, run, false);
        return;
    case LightPage:
        LogRecording("SlotRecord invoked in Light page, started recording run number ", runText);
        StoreRunSettings(run);
        return;
    default:
        return;
    }
}

void SpectrometerController::StopRecording()
{
    // Zero means that no run was started, or that the start was refused for want of calibration.
    if (m_currentRunNumber == 0)
        return;
    LogRecording("SlotRecord invoked, and we will stop the activity", QString());
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->Stop();
    m_recording = false;
    ApplyLightSources();
    // The first type other than 0 is kept for good; until then each stop tries again.
    // RememberWavelengthOffset stores its offset under the name read here.
    if (m_recordedSpecDevId == 0) {
        m_recordedSpecDevName = GetInterfaceDisplayName(m_spectrometerInterface);
        if (m_spectrometerInterface != nullptr)
            m_recordedSpecDevId = m_spectrometerInterface->GetType();
    }
    // The run's tables and numbers are settled once; a stop asked for again
    // only stops the experiment control.
    if (!m_closeRunOnStop)
        return;
    // Cleared before the work begins, so a second stop for the same run cannot create the tables
    // twice or give the number back twice.
    m_closeRunOnStop = false;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IRepositoryRunControl* runs = repository != nullptr ? repository->GetRunControl() : nullptr;
    const auto hasData = [runs](unsigned run) {
        return runs != nullptr && runs->HasRecordedDataForGroup(ZDataGroupType::Run, static_cast<int>(run));
    };
    if (m_currentPage == ConcentrationPage) {
        // The number is copied because SetContinuationRun is given 0 below, while
        // ForgetContinuedRunEntry still needs the old one.
        const int continued = m_continuationRunNumber;
        // A concentration run that ended without data is undone: it is no longer continued, the
        // solution's link goes back to 0 and any entry for it is dropped. With data it stays the
        // run to continue, and the next press adds to it.
        if (m_continueRun && continued != 0 && !hasData(static_cast<unsigned>(continued))) {
            SetContinuationRun(false, 0);
            unsigned solutionRun = 0;
            if (GetSelectedSolutionRun(solutionRun)) {
                WriteRunParameter(ConcRunNum, solutionRun, 0);
                ForgetContinuedRunEntry(static_cast<unsigned>(continued), solutionRun);
            }
        }
        return;
    }
    if (hasData(m_currentRunNumber)) {
        // Written again at the end, so the run keeps the settings in force when it stopped and not
        // only those of its start.
        StoreRunSettings(m_currentRunNumber);
        if (m_currentPage == SolutionPage) {
            // The standards table decides the final group number, which the unknowns table and the
            // run's ConcGroupNum then take over. The three must agree, because
            // ForgetDeletedSolutionRun clears both columns by one number.
            const unsigned group = CreateStandardsTable(m_currentRunNumber + kStandardsGroupOffset).second;
            CreateUnknownsTable(group);
            WriteRunParameter(ConcGroupNum, m_currentRunNumber, static_cast<int>(group));
        }
        return;
    }
    if (!m_spectrometryNumber.GetNamespace().isEmpty()) {
        ZNumberedObjectID::NumbersInUse(m_spectrometryNumber.GetNamespace());
        // A run that ended without data gives its spectrometry number back. An empty namespace
        // means that no number was drawn, so there is nothing to release.
        m_spectrometryNumber.Release(true);
    }
}

// ---- a new run's identity and settings ----

void SpectrometerController::InitializeRunParameters(unsigned run)
{
    int measType = 0;
    if (m_currentPage == ConcentrationPage) {
        // The concentration page leaves early: it draws no spectrometry number, and StartPageRun
        // writes the name, run type and number once it knows the solution.
        SetRunSolution(run);
        // The run's type is known before any solution is chosen for it.
        if (MeasurementTypeForTab(m_currentTab, true, measType))
            WriteRunParameter(SpecMeasType, run, measType);
        return;
    }
    const char* nameSpace = nullptr;
    int runType = ConcentrationRun;
    switch (m_currentPage) {
    case LightPage:
        nameSpace = kSourceRunNamespace;
        runType = SourceRun;
        break;
    case SolutionPage:
        nameSpace = kSolutionRunNamespace;
        runType = SolutionRun;
        break;
    case TimePage:
        nameSpace = kStandardRunNamespace;
        runType = StandardRun;
        break;
    default:
        break;
    }
    // Draws the next number of the page's namespace. This must come before the name and SpecRunNum
    // below, which are both made from it. A page outside the switch draws none and keeps the
    // number from before.
    if (nameSpace != nullptr)
        m_spectrometryNumber = ZNumberedObjectID::Create(QString::fromLatin1(nameSpace));
    if (m_currentPage == TimePage)
        SetRunSolution(run);
    bool hasMeasType = true;
    // A light source is always recorded as an intensity spectrum, whatever tab is set; the other
    // pages take the type from the tab.
    if (m_currentPage == LightPage)
        measType = IntensitySpectrum;
    else
        hasMeasType = MeasurementTypeForTab(m_currentTab, m_currentPage == TimePage, measType);
    if (Namespaces::ZNamespaceFactory::HasInstance())
        WriteRunValue(RunNameParameterID, run,
                      Namespaces::ZNamespaceFactory::Instance()->MakeName(m_spectrometryNumber));
    // When the tab gives no type, the parameter is not written, so the run does not get the
    // meaningless starting 0.
    if (hasMeasType)
        WriteRunParameter(SpecMeasType, run, measType);
    WriteRunParameter(SpecRunType, run, runType);
    WriteRunParameter(SpecRunNum, run, m_spectrometryNumber.GetNumber());
}

// Records on the run which solution it belongs to. False means that none is selected, and the run
// then has no such parameter.
bool SpectrometerController::SetRunSolution(unsigned run)
{
    unsigned solutionRun = 0;
    if (!GetSelectedSolutionRun(solutionRun))
        return false;
    WriteRunParameter(SolnRunNum, run, static_cast<int>(solutionRun));
    return true;
}

// Called at the start of a run and again when it ends with data; the second call writes over the
// first. The concentration page falls to the default and stores nothing.
void SpectrometerController::StoreRunSettings(unsigned run)
{
    if (m_spectrometerSettings == nullptr)
        return;
    switch (m_currentPage) {
    case LightPage:
    case SolutionPage:
    case NoPage:
        WriteRunParameter(IntegrationTime, run, m_spectrometerSettings->GetIntegrationTime());
        WriteRunParameter(NumScansAvg, run, m_spectrometerSettings->GetScansToAverage());
        WriteRunParameter(SmoothAmt, run, m_spectrometerSettings->GetBoxcarWidth());
        WriteRunParameter(SGSmoothing, run, m_spectrometerSettings->GetSmoothing());
        WriteRunParameter(SGSmoothLock, run, IsSmoothingLocked(m_currentPage) ? 1 : 0);
        return;
    case TimePage:
        // A time run stores only the bandwidth here; the acquisition settings are written for the
        // light, solution and no-page cases.
        WriteRunParameter(Bandwidth, run, m_spectrometerSettings->GetBandwidth());
        return;
    default:
        return;
    }
}

// ---- symbols ----

ZData::IDataInfo* SpectrometerController::FindRunDataSet(const QUuid& euid, int groupType, int groupNumber)
{
    // Null ids and columns the repository does not know give a null data set, so callers can pass
    // on the result of a failed lookup without testing it.
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* measurement =
        repository != nullptr && !euid.isNull() ? repository->GetSourceWithDataSets(euid) : nullptr;
    return measurement != nullptr ? measurement->FindDataSetByGroup(groupType, groupNumber) : nullptr;
}

ZData::IDataInfo* SpectrometerController::GetConcentrationDataSet(unsigned solutionRun, unsigned run) const
{
    // A run without a calculation gives a null column id, which FindRunDataSet answers with null.
    return FindRunDataSet(CalculationOfRun(solutionRun, run), ZDataGroupType::SingleOutput,
                          kCalculationValuesGroupNumber);
}

// Copies the symbol of the run's leading data set to the data sets that show the same run in other
// columns, so the run looks alike in each graph. True means that at least one of them took it.
bool SpectrometerController::ApplyRunSymbol(unsigned solutionRun, unsigned run, bool withConcentration)
{
    QUuid source;
    QVector<QUuid> targets;
    if (m_currentTab != AbsorbanceTab) {
        // On the intensity tab only these two pages have a value column to take the symbol from;
        // elsewhere nothing is shared.
        if (m_currentPage != ConcentrationPage && m_currentPage != TimePage)
            return false;
        source = m_intensityId;
        targets = {m_intensitySpectrumId};
    } else if (m_currentPage == SolutionPage) {
        // On the solution page the spectrum leads, as the run is recorded as a whole spectrum; on
        // the other pages the value column leads and the spectra follow.
        source = m_absorbanceSpectrumId;
        targets = {m_transmittanceId, m_transmittanceSpectrumId};
    } else {
        source = m_absorbanceId;
        targets = {m_transmittanceId, m_absorbanceSpectrumId, m_transmittanceSpectrumId};
    }
    ZData::IDataInfo* sourceSet = FindRunDataSet(source, ZDataGroupType::Run, static_cast<int>(run));
    if (sourceSet == nullptr || sourceSet->GetSymbol() == nullptr)
        return false;
    // Held by value, so that giving it to the targets cannot change what the next one gets, even
    // if setting a symbol replaces the source's own.
    const ZDataSymbol symbol = *sourceSet->GetSymbol();
    bool given = false;
    const auto give = [&symbol, &given](ZData::IDataInfo* target) {
        if (target == nullptr)
            return;
        target->SetSymbol(symbol);
        given = true;
    };
    // A target without a data set for this run is passed over and does not stop the others.
    for (const QUuid& target : targets)
        give(FindRunDataSet(target, ZDataGroupType::Run, static_cast<int>(run)));
    if (withConcentration)
        give(GetConcentrationDataSet(solutionRun, run));
    return given;
}

// ---- manual sampling targets ----

void SpectrometerController::UpdateManualSamplingTargets(int targetIndex, bool showsKnowns)
{
    const bool absorbanceTab = m_currentTab == AbsorbanceTab;
    const QUuid firstId = showsKnowns ? (absorbanceTab ? m_absorbanceId : m_intensityId)
                                      : (absorbanceTab ? m_unknownAbsorbanceId : m_unknownIntensityId);
    // The intensity tab has a single target. The absorbance tab has two, since transmittance is
    // filled along with absorbance.
    const QUuid secondId = !absorbanceTab ? QUuid() : showsKnowns ? m_transmittanceId : m_unknownTransmittanceId;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* first =
        repository != nullptr && !firstId.isNull() ? repository->GetSourceWithDataSets(firstId) : nullptr;
    if (first == nullptr)
        return;
    ZDataToken token = first->GetDataToken();
    // A negative index asks for the next free row. With 4 samples in rows 0 to 3 the count, 4, is
    // that row; without a run data set it is row 0.
    if (targetIndex < 0) {
        targetIndex = 0;
        if (ZData::IDataRead* read = first->GetDataReadForDataGroup(ZDataGroupType::Run)) {
            targetIndex = static_cast<int>(read->GetSampleCount());
            // The token of the run's own data set replaces the column's general one, so the sample
            // goes to the data set whose rows were counted.
            if (ZData::IDataInfo* info = read->GetDataInfo())
                token = info->GetDataToken();
        }
    }
    LogRecording("Inside UpdateManualSamplingTargets with targetIndex = ",
                 QStringLiteral("%1 for token Data token: %2 : %3 : %4")
                     .arg(targetIndex)
                     .arg(token.GetEUID().toString(), token.GetDataSetID().toString())
                     .arg(token.GetUnitType()));
    token.SetRow(targetIndex);
    QVector<ZDataToken> targets{token};
    // The repository needs no test here, since first could not have been found without it. The
    // second target gets the same row, which keeps absorbance and transmittance of one sample side
    // by side.
    if (ZData::IDataMeasurement* second =
            !secondId.isNull() ? repository->GetSourceWithDataSets(secondId) : nullptr) {
        ZDataToken secondToken = second->GetDataToken();
        secondToken.SetRow(targetIndex);
        targets.append(secondToken);
    }
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->SetActiveManualTargets(targets);
}

// The way back from UpdateManualSamplingTargets: row and table are read from the targets the
// control holds. On false both outputs are left untouched.
bool SpectrometerController::GetManualSamplingTarget(int& targetIndex, bool& showsKnowns)
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (!m_recording || control == nullptr ||
        control->GetActiveExperimentSettings().GetRecordingMode() != ExperimentControls::RecordingModeManual)
        return false;
    const QVector<ZDataToken> targets = control->GetActiveManualTargets();
    if (targets.isEmpty())
        return false;
    const QUuid& source = targets.first().GetEUID();
    targetIndex = targets.first().GetRow();
    // Told by exclusion: every column other than the three for unknowns counts as the knowns. The
    // first target is enough, because all targets are set from the same table.
    showsKnowns = source != m_unknownIntensityId && source != m_unknownAbsorbanceId &&
                  source != m_unknownTransmittanceId;
    return true;
}

// ---- the wavelength offset across a reset ----

void SpectrometerController::RememberWavelengthOffset()
{
    // An offset of 0 is nothing to carry over, and returning here leaves an offset remembered
    // earlier in place.
    if (m_spectrometerSettings == nullptr || m_spectrometerSettings->GetWavelengthOffset() == 0.0)
        return;
    WavelengthOffsetMemory() = {true, m_recordedSpecDevName, m_spectrometerSettings->GetWavelengthOffset()};
}

// Gives the remembered offset back only to a spectrometer with exactly the same display name. A
// different name leaves it in memory for a later connection.
bool SpectrometerController::ApplyRememberedWavelengthOffset(const QString& displayName)
{
    RememberedWavelengthOffset& memory = WavelengthOffsetMemory();
    if (!memory.set || memory.name != displayName || m_spectrometerSettings == nullptr)
        return false;
    m_spectrometerSettings->SetWavelengthOffset(memory.offset);
    // The offset is handed out once. Without this, a later connection of the same device would
    // overwrite an offset set in the meantime.
    memory.set = false;
    return true;
}
