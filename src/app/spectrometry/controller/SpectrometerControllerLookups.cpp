// The controller's answers to the view model: its columns, their tokens and
// the runs' data sets, the spectrometer's name and state.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "data/datasets/IDataEdit.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataSymbol.h"
#include "hardware/api/IInterface.h"

namespace {

using namespace Spectrometry;

// Returns null both when there is no repository and when the id is null, so the callers below test
// one pointer instead of checking either condition themselves.
ZData::IDataMeasurement* FindMeasurement(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || euid.isNull())
        return nullptr;
    return repository->GetSourceWithDataSets(euid);
}

}  // namespace

// An id that is null or finds no measurement yields a default token, which lets the getters below
// pass column ids on without testing them first.
ZDataToken SpectrometerController::MeasurementToken(const QUuid& euid)
{
    ZData::IDataMeasurement* measurement = FindMeasurement(euid);
    return measurement ? measurement->GetDataToken() : ZDataToken();
}

// The plain, first excitation and second excitation intensity types share one column, so the
// mapping cannot be reversed from the id alone; GetSourceMeasurementTypeForTab uses the current
// tab to tell them apart. The unknown flag matters only for the at-wavelength types and is ignored
// for spectra.
QUuid SpectrometerController::MeasurementColumn(int measType, bool unknown) const
{
    switch (measType) {
    case IntensitySpectrum:
    case FirstExcitationIntensitySpectrum:
    case SecondExcitationIntensitySpectrum:
        return m_intensitySpectrumId;
    case AbsorbanceSpectrum:
        return m_absorbanceSpectrumId;
    case TransmittanceSpectrum:
        return m_transmittanceSpectrumId;
    case IntensityAtWavelength:
    case FirstExcitationIntensityAtWavelength:
    case SecondExcitationIntensityAtWavelength:
        return unknown ? m_unknownIntensityId : m_intensityId;
    case AbsorbanceAtWavelength:
        return unknown ? m_unknownAbsorbanceId : m_absorbanceId;
    case TransmittanceAtWavelength:
        return unknown ? m_unknownTransmittanceId : m_transmittanceId;
    // The null id is the signal for an unmapped type: GetMeasurementSourceId turns it into false,
    // and a token lookup turns it into a default token.
    default:
        return QUuid();
    }
}

// Appends to the list without clearing it, so a caller that wants only these ids must pass an
// empty list.
bool SpectrometerController::GetDataSourceIds(QList<QUuid>& ids)
{
    ids << m_absorbanceSpectrumId << m_transmittanceSpectrumId << m_intensitySpectrumId << m_absorbanceId
        << m_transmittanceId << m_intensityId << m_unknownAbsorbanceId << m_unknownTransmittanceId
        << m_unknownIntensityId << m_concentrationId << m_unknownConcentrationId << m_concentrationVsTimeId;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // Without a repository two null ids are appended instead, so the list grows by fourteen
    // entries either way and each column keeps its position.
    ids << (repository ? repository->GetMasterWavelengthToken().GetEUID() : QUuid())
        << (repository ? repository->GetMasterTimeToken().GetEUID() : QUuid());
    return true;
}

// An out-of-range type leaves id untouched. A type in range always overwrites it, possibly with a
// null id, in which case the result is false.
bool SpectrometerController::GetMeasurementSourceId(int measType, bool unknown, QUuid& id)
{
    if (measType < 0 || measType > kLastMeasurementType)
        return false;
    id = MeasurementColumn(measType, unknown);
    return !id.isNull();
}

// Appends the columns shown for a page and tab. A false result means nothing was appended. The
// light page ignores the tab, while the other pages accept only the absorbance tab and the
// excitation tabs.
bool SpectrometerController::GetPageDataSourceIds(int page, int tab, QList<QUuid>& ids)
{
    const bool absorbanceTab = tab == AbsorbanceTab;
    const bool fluorescenceTab = IsExcitationTab(tab);
    switch (page) {
    case LightPage:
        ids << m_intensitySpectrumId;
        return true;
    case SolutionPage:
        if (absorbanceTab)
            ids << m_absorbanceSpectrumId << m_transmittanceSpectrumId;
        else if (fluorescenceTab)
            ids << m_intensitySpectrumId;
        return absorbanceTab || fluorescenceTab;
    case ConcentrationPage:
        if (absorbanceTab)
            ids << m_absorbanceId << m_transmittanceId << m_unknownAbsorbanceId << m_unknownTransmittanceId
                << m_absorbanceSpectrumId << m_transmittanceSpectrumId;
        else if (fluorescenceTab)
            ids << m_intensityId << m_unknownIntensityId << m_intensitySpectrumId;
        return absorbanceTab || fluorescenceTab;
    // Same columns as the concentration page, minus the unknown ones.
    case TimePage:
        if (absorbanceTab)
            ids << m_absorbanceId << m_transmittanceId << m_absorbanceSpectrumId << m_transmittanceSpectrumId;
        else if (fluorescenceTab)
            ids << m_intensityId << m_intensitySpectrumId;
        return absorbanceTab || fluorescenceTab;
    default:
        return false;
    }
}

ZDataToken SpectrometerController::GetIndependentSourceToken(int measType)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return ZDataToken();
    // Relies on the order of the enumeration: every type below AbsorbanceAtWavelength gets the
    // wavelength axis and the rest get the time axis. A new spectrum type must therefore be placed
    // before that value. There is no range check here, so a negative type also gets the wavelength
    // token.
    return measType < AbsorbanceAtWavelength ? repository->GetMasterWavelengthToken()
                                             : repository->GetMasterTimeToken();
}

ZDataToken SpectrometerController::GetMeasurementSourceToken(int measType, bool unknown)
{
    QUuid id;
    return GetMeasurementSourceId(measType, unknown, id) ? MeasurementToken(id) : ZDataToken();
}

ZDataToken SpectrometerController::GetPartnerSourceToken(const QUuid& source, int pairing)
{
    using Pair = std::pair<const QUuid*, const QUuid*>;
    // The outer index is the pairing: 0 joins known and unknown samples, 1 joins a value column
    // and its spectrum, 2 joins absorbance and transmittance. The entries point at the members, so
    // the ids are read only when compared.
    const std::array<std::array<Pair, 3>, 3> pairings = {{
        {{{&m_absorbanceId, &m_unknownAbsorbanceId},
          {&m_transmittanceId, &m_unknownTransmittanceId},
          {&m_intensityId, &m_unknownIntensityId}}},
        {{{&m_absorbanceId, &m_absorbanceSpectrumId},
          {&m_transmittanceId, &m_transmittanceSpectrumId},
          {&m_intensityId, &m_intensitySpectrumId}}},
        {{{&m_absorbanceId, &m_transmittanceId},
          {&m_unknownAbsorbanceId, &m_unknownTransmittanceId},
          {&m_absorbanceSpectrumId, &m_transmittanceSpectrumId}}},
    }};
    // A null source has to be refused before the search, because it would match any column id that
    // is itself still null. The range test protects the index into the three pairings.
    if (pairing < 0 || pairing > 2 || source.isNull())
        return ZDataToken();
    // Each pair works in both directions. For pairing 1 and the intensity spectrum as source, the
    // first two pairs match on neither side, the third matches on its second member, and the token
    // of the intensity column is returned.
    for (const Pair& pair : pairings[static_cast<std::size_t>(pairing)]) {
        if (*pair.first == source)
            return MeasurementToken(*pair.second);
        if (*pair.second == source)
            return MeasurementToken(*pair.first);
    }
    return ZDataToken();
}

// Only the listed types have run tokens here; the intensity spectra and the plain intensity at a
// wavelength give a default token. The lookup uses the known-sample column, never the unknown one.
ZDataToken SpectrometerController::GetMeasurementRunToken(int measType, unsigned run)
{
    switch (measType) {
    case AbsorbanceSpectrum:
    case TransmittanceSpectrum:
    case AbsorbanceAtWavelength:
    case TransmittanceAtWavelength:
    case FirstExcitationIntensityAtWavelength:
    case SecondExcitationIntensityAtWavelength:
        return GetSourceRunToken(MeasurementColumn(measType, false), run);
    default:
        return ZDataToken();
    }
}

ZDataToken SpectrometerController::GetSourceRunToken(const QUuid& source, unsigned run)
{
    ZData::IDataMeasurement* measurement = FindMeasurement(source);
    if (measurement == nullptr)
        return ZDataToken();
    // Run 0 asks for the whole measurement. A run number without a data set falls through to the
    // same token, so a filled token does not prove that the run exists.
    if (run != 0) {
        if (ZData::IDataInfo* dataSet =
                measurement->FindDataSetByGroup(ZDataMeasurement::RunGroupType, static_cast<int>(run)))
            return dataSet->GetDataToken();
    }
    return measurement->GetDataToken();
}

// The unknown flag counts only on the concentration and time pages. The light and solution pages
// return a spectrum whatever its value.
ZDataToken SpectrometerController::GetPageMeasurementToken(int page, int tab, bool unknown)
{
    const bool absorbanceTab = tab == AbsorbanceTab;
    const bool fluorescenceTab = IsExcitationTab(tab);
    switch (page) {
    case LightPage:
        return MeasurementToken(m_intensitySpectrumId);
    case SolutionPage:
        if (absorbanceTab)
            return MeasurementToken(m_absorbanceSpectrumId);
        return fluorescenceTab ? MeasurementToken(m_intensitySpectrumId) : ZDataToken();
    case ConcentrationPage:
    case TimePage:
        if (absorbanceTab)
            return MeasurementToken(unknown ? m_unknownAbsorbanceId : m_absorbanceId);
        if (fluorescenceTab)
            return MeasurementToken(unknown ? m_unknownIntensityId : m_intensityId);
        return ZDataToken();
    default:
        return ZDataToken();
    }
}

ZDataToken SpectrometerController::GetReferenceSpectrumToken(int key)
{
    // The key is tested before the lookup because value() would return a default id for a missing
    // key, which could not be told from a stored one.
    if (m_refSpectraSourceId.isNull() || !m_refSpectraIds.contains(key))
        return ZDataToken();
    ZData::IDataMeasurement* measurement = FindMeasurement(m_refSpectraSourceId);
    ZData::IDataInfo* dataSet = measurement ? measurement->GetDataSet(m_refSpectraIds.value(key)) : nullptr;
    return dataSet ? dataSet->GetDataToken() : ZDataToken();
}

// Unlike GetSourceRunToken, this does not fall back to the whole column: a group without a data
// set gives a default token.
ZDataToken SpectrometerController::ConcentrationSetToken(const QUuid& column, int group)
{
    ZData::IDataMeasurement* measurement = FindMeasurement(column);
    ZData::IDataInfo* dataSet =
        measurement ? measurement->FindDataSetByGroup(ZUserEnteredDataMeasurement::FreeGroupType, group) : nullptr;
    return dataSet ? dataSet->GetDataToken() : ZDataToken();
}

ZDataToken SpectrometerController::GetConcentrationToken(int group)
{
    // Group 0 stands for the first concentration group here. GetUnknownConcentrationToken makes no
    // such substitution and searches for group 0 as given.
    return ConcentrationSetToken(m_concentrationId, group == 0 ? static_cast<int>(kFirstConcentrationGroup) : group);
}

ZDataToken SpectrometerController::GetUnknownConcentrationToken(int group)
{
    return ConcentrationSetToken(m_unknownConcentrationId, group);
}

// The standards table of the solution run selected for the current tab: its
// group is the run parameter the recording wrote at the run's stop.
ZDataToken SpectrometerController::GetSelectedSolutionConcentrationToken()
{
    unsigned solutionRun = 0;
    int group = 0;
    // The order matters: the first call fills solutionRun, which the second needs to find the
    // group, and the short circuit skips the second when no run is selected.
    if (!GetSelectedSolutionRun(solutionRun) || !GetRunConcGroup(solutionRun, group))
        return ZDataToken();
    return ConcentrationSetToken(m_concentrationId, group);
}

// Zero covers both an empty table and a missing measurement, group or reader.
int SpectrometerController::GetUnknownConcentrationCount(int group)
{
    ZData::IDataMeasurement* measurement = FindMeasurement(m_unknownConcentrationId);
    ZData::IDataInfo* dataSet =
        measurement ? measurement->FindDataSetByGroup(ZUserEnteredDataMeasurement::FreeGroupType, group) : nullptr;
    ZData::IDataRead* read = dataSet ? measurement->GetDataRead(dataSet->GetDataSetID()) : nullptr;
    return read ? static_cast<int>(read->GetSampleCount()) : 0;
}

// Grows the table to rowCount rows and returns the resulting count. It never shortens the table:
// if enough rows exist, nothing is written and the present count is returned.
int SpectrometerController::PadUnknownConcentrationRows(const QUuid& dataSet, int rowCount)
{
    ZData::IDataMeasurement* measurement = FindMeasurement(m_unknownConcentrationId);
    ZData::IDataRead* read = measurement ? measurement->GetDataRead(dataSet) : nullptr;
    if (read == nullptr)
        return 0;
    const int count = static_cast<int>(read->GetSampleCount());
    if (count >= rowCount)
        return count;
    if (ZData::IDataEdit* edit = measurement->GetDataEdit(dataSet)) {
        // Rows are zero-based but the first value written is the one-based row number. With 3 rows
        // present and rowCount 5, rows 3 and 4 are written with 4.0 and 5.0, each paired with a
        // default value.
        for (int row = count; row < rowCount; ++row)
            edit->WritePoint(static_cast<unsigned>(row), ZDataValue(row + 1.0), ZDataValue());
    }
    // The count is read again rather than assumed to be rowCount, so when no edit interface is
    // available the caller gets the number of rows really present.
    return static_cast<int>(read->GetSampleCount());
}

int SpectrometerController::GetSourceMeasurementType(const ZDataToken& source)
{
    return GetMeasurementTypeOfSource(source.GetEUID());
}

// Refines the type found from the column id, since the excitation types share the plain intensity
// columns. With the first excitation tab current, IntensitySpectrum becomes
// FirstExcitationIntensitySpectrum; outside the excitation tabs, and for other types, the result
// is unchanged.
int SpectrometerController::GetSourceMeasurementTypeForTab(const ZDataToken& source)
{
    const int type = GetSourceMeasurementType(source);
    if (type == IntensitySpectrum && IsExcitationTab(m_currentTab))
        return m_currentTab == FirstExcitationTab ? FirstExcitationIntensitySpectrum
                                                  : SecondExcitationIntensitySpectrum;
    if (type == IntensityAtWavelength && IsExcitationTab(m_currentTab))
        return m_currentTab == FirstExcitationTab ? FirstExcitationIntensityAtWavelength
                                                  : SecondExcitationIntensityAtWavelength;
    return type;
}

void SpectrometerController::SetContinuationRun(bool continueRun, int run)
{
    // Run 0 means there is nothing to continue, so (true, 0) is stored as false and 0. The flag
    // and the number change together: the number is nonzero exactly when the flag is set.
    m_continueRun = continueRun && run != 0;
    m_continuationRunNumber = m_continueRun ? run : 0;
}

void SpectrometerController::AssignRunColor(ZData::IDataMeasurement* measurement, ZData::IDataInfo* dataSet,
                                            int measType, int runType)
{
    // While loading, neither the data set's symbol nor the colour counter may change, so this
    // returns before touching either.
    if (m_loading || measurement == nullptr || dataSet == nullptr)
        return;
    // The page and tab select one column whose data sets take a colour. A measurement other than
    // that column leaves the counter alone: on the absorbance tab, a transmittance data set uses
    // up no colour.
    QUuid target;
    if (m_currentTab == AbsorbanceTab) {
        target = m_currentPage == SolutionPage ? m_absorbanceSpectrumId : m_absorbanceId;
    } else if (m_currentPage == LightPage && runType == SourceRun) {
        target = m_intensitySpectrumId;
    } else if (TabForMeasurementType(measType) != NoTab && TabForMeasurementType(measType) == m_currentTab) {
        // This branch is reached only when the type belongs to a real tab and that tab is current.
        // The separate NoTab test keeps a type without a tab from matching when the current tab is
        // NoTab too.
        const bool valuesPage = m_currentPage == ConcentrationPage || m_currentPage == TimePage;
        const bool spectraPage = m_currentPage == LightPage || m_currentPage == SolutionPage;
        if (valuesPage)
            target = m_intensityId;
        else if (spectraPage)
            target = m_intensitySpectrumId;
    }
    // A null target means no column applies to this page and tab, and must be caught before the
    // comparison so that it cannot equal a null measurement id.
    if (target.isNull() || measurement->GetEUID() != target)
        return;
    // Starts from a copy of the existing symbol so that only the colour changes and its other
    // settings survive.
    ZDataSymbol symbol = dataSet->GetSymbol() ? *dataSet->GetSymbol() : ZDataSymbol();
    symbol.SetColor(kRunColors[static_cast<std::size_t>(m_nextRunColorIndex)]);
    // The index is used before it is advanced, so it must always lie within kRunColors. The modulo
    // keeps it there by returning to 0 after the last colour.
    m_nextRunColorIndex = (m_nextRunColorIndex + 1) % static_cast<int>(kRunColors.size());
    dataSet->SetSymbol(symbol);
}

bool SpectrometerController::IsQuarvoSpectrometer()
{
    return m_spectrometerInterface != nullptr && m_spectrometerInterface->GetType() == kOwnSpectrometerType;
}

// When nothing is being recorded, run keeps the caller's value.
bool SpectrometerController::GetRecordingRunNumber(int& run)
{
    if (!m_recording)
        return false;
    run = static_cast<int>(m_currentRunNumber);
    return true;
}

bool SpectrometerController::IsCalibrated(bool reference)
{
    return reference ? m_referenceCalibrated : m_darkCalibrated;
}

QString SpectrometerController::GetSpectrometerName()
{
    // The name stored with the recording takes precedence; the recent one is used only when that
    // is empty.
    return m_recordedSpecDevName.isEmpty() ? m_recentSpecDevName : m_recordedSpecDevName;
}

// The return value tells whether a spectrometer interface exists, not whether it is connected.
// Both output flags are set on every path.
bool SpectrometerController::GetSpectrometerStatus(bool& connected, bool& typeMatches)
{
    // A recorded id of 0 counts as absent, and the original id takes its place as the expected
    // type.
    const int expectedType = m_recordedSpecDevId != 0 ? m_recordedSpecDevId : m_origSpecDevId;
    if (m_spectrometerInterface == nullptr) {
        connected = false;
        typeMatches = false;
        return false;
    }
    connected = m_connected;
    if (m_connected) {
        typeMatches = m_spectrometerInterface->GetType() == expectedType;
        return true;
    }
    typeMatches = false;
    // While the current interface is not connected, a pending interface of another type is
    // reported as connected but not matching. With expected type 3, current type 3 and pending
    // type 5, connected becomes true and typeMatches stays false.
    if (m_pendingInterface != nullptr && m_spectrometerInterface->GetType() == expectedType &&
        m_pendingInterface->GetType() != expectedType)
        connected = true;
    return true;
}
