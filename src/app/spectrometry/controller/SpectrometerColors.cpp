// A colour the user gives one of a run's columns goes to the run's other
// views of the same light: a spectrum and its value at the wavelength,
// absorbance and transmittance, and on to the run's concentration column;
// a concentration column's colour goes back to the run's measured columns.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometryRunParameter.h"
#include "core/support/ColorValue.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataGroupTypes.h"

namespace {

const char kConcentrationColorChangedEvent[] = "SpectrometerConcColorChanged";

}  // namespace

// Chooses the targets by the column that changed. Spectra pass the colour only to each other,
// values at the wavelength also to the concentration column, and a column that is none of these is
// tried as a concentration calculation.
void SpectrometerController::OnDataSourceColorChanged(ZData::IRepository&, ZData::ZDataSourceColorChangedEventArgs& args)
{
    if (args.source == nullptr)
        return;
    const QUuid changed = args.source->GetEUID();
    // Column ids of the module that are not set are null too, so a null id would match one of them
    // below.
    if (changed.isNull())
        return;
    if (changed == m_absorbanceSpectrumId)
        PropagateDataSetColor(args, changed, {m_transmittanceSpectrumId}, false);
    else if (changed == m_transmittanceSpectrumId)
        PropagateDataSetColor(args, changed, {m_absorbanceSpectrumId}, false);
    else if (changed == m_absorbanceId)
        PropagateDataSetColor(args, changed, {m_transmittanceId, m_absorbanceSpectrumId, m_transmittanceSpectrumId},
                              true);
    else if (changed == m_transmittanceId)
        PropagateDataSetColor(args, changed, {m_absorbanceId, m_absorbanceSpectrumId, m_transmittanceSpectrumId}, true);
    else if (changed == m_intensityId)
        PropagateDataSetColor(args, changed, {m_intensitySpectrumId}, true);
    else
        PropagateConcentrationColor(args, changed);
}

// Works back from a calculation's column to the runs entered for it, then colours each run's
// measured columns and tells the page.
void SpectrometerController::PropagateConcentrationColor(const ZData::ZDataSourceColorChangedEventArgs& args,
                                                         const QUuid& changedEuid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    // Collected first: passing a colour on may change the records' columns.
    std::vector<unsigned> runs;
    for (const auto& [solutionRun, info] : m_solutionRunInfos) {
        for (const auto& [run, calculation] : info.entries) {
            if (calculation == changedEuid)
                runs.push_back(run);
        }
    }
    for (const unsigned run : runs) {
        int measType = 0;
        // A run whose type cannot be read is passed over, and the remaining runs still get the
        // colour.
        if (!ReadRunInteger(Spectrometry::SpecMeasType, run, measType))
            continue;
        const bool absorbance =
            measType == Spectrometry::AbsorbanceAtWavelength || measType == Spectrometry::TransmittanceAtWavelength;
        const QUuid groupSource = absorbance ? m_absorbanceId : m_intensityId;
        const QList<QUuid> targets = absorbance ? QList<QUuid>{m_absorbanceId, m_transmittanceId,
                                                               m_absorbanceSpectrumId, m_transmittanceSpectrumId}
                                                : QList<QUuid>{m_intensityId, m_intensitySpectrumId};
        ZData::IDataMeasurement* source = repository->GetSourceWithDataSets(groupSource);
        // The event names a data set of the concentration column, which is no use in the measured
        // columns. The run number finds the run's own data set there.
        const ZData::IDataInfo* runData =
            source != nullptr ? source->FindDataSetByGroup(ZDataGroupType::Run, static_cast<int>(run)) : nullptr;
        if (runData == nullptr)
            continue;
        // Same colour, but with the data set id that the measured columns know.
        const ZData::ZDataSourceColorChangedEventArgs runArgs(args.source, runData->GetDataSetID(), args.color);
        // The group column is among the targets because it has not been coloured yet. The false
        // keeps the colour from going back to the concentration column it came from.
        PropagateDataSetColor(runArgs, groupSource, targets, false);
        SendPageEvent(kConcentrationColorChangedEvent,
                      FormatEventBody("concentrationEUID:\"%1\",runNumber:%2,color:\"%3\"",
                                      {HandlerParams::EuidText(changedEuid), static_cast<long long>(run),
                                       ColorToHexString(args.color).toStdString()}));
    }
}

// Uses one data set id for all targets, so it relies on a run's data set having the same id in
// each of these columns.
void SpectrometerController::PropagateDataSetColor(const ZData::ZDataSourceColorChangedEventArgs& args,
                                                   const QUuid& changedEuid, const QList<QUuid>& targets,
                                                   bool toConcentration)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* changed = repository != nullptr ? repository->GetSourceWithDataSets(changedEuid) : nullptr;
    // Leaves before the following is switched off, so each switch-off below is matched by the
    // switch-on at the end.
    if (changed == nullptr)
        return;
    // The controller's own changes must not come back to it.
    FollowColorChanges(false);
    const ZData::IDataInfo* dataSet = changed->GetDataSet(args.dataSetId);
    // An unknown data set gives run 0: the targets are still coloured, but the concentration step
    // then does nothing.
    const int runNumber = dataSet != nullptr ? dataSet->GetDataGroupNumber() : 0;
    for (const QUuid& target : targets) {
        // A target that is null or not in the repository is skipped without stopping the others.
        if (ZData::IDataSource* column = target.isNull() ? nullptr : repository->GetDataSource(target))
            column->SetDataSetColor(args.dataSetId, args.color);
    }
    if (toConcentration)
        PropagateColorToConcentration(args, runNumber);
    // Comes after the concentration column as well, whose change would otherwise be handled as a
    // user's and sent back to the run's measured columns.
    FollowColorChanges(true);
}

// Goes from the run to its solution run and from both to the calculation. For run 7 with
// SolnRunNum 2 it colours the column of CalculationOfRun(2, 7).
void SpectrometerController::PropagateColorToConcentration(const ZData::ZDataSourceColorChangedEventArgs& args,
                                                           int runNumber)
{
    int solutionRun = 0;
    // The sign is tested first, so a negative number never reaches the cast to unsigned.
    if (runNumber <= 0 || !ReadRunInteger(Spectrometry::SolnRunNum, static_cast<unsigned>(runNumber), solutionRun))
        return;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const QUuid calculation = CalculationOfRun(static_cast<unsigned>(solutionRun), static_cast<unsigned>(runNumber));
    ZData::IDataMeasurement* concentration =
        repository != nullptr && !calculation.isNull() ? repository->GetSourceWithDataSets(calculation) : nullptr;
    // The calculation's column is coloured through its own current data set, as args.dataSetId
    // belongs to the measured column.
    if (concentration != nullptr)
        concentration->SetDataSetColor(concentration->GetCurrentDataSetID(), args.color);
}
