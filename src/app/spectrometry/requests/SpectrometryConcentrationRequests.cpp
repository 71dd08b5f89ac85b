// The requests of the concentration analysis: the columns and data sets of a
// run's concentrations and measured values, the manual sampling target, the
// concentration unit, the graph limits and the line of a solution run.
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryKeys.h"
#include "app/spectrometry/requests/SpectrometryReplyKeys.h"
#include "app/spectrometry/requests/SpectrometryReplyTexts.h"
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/text/ZNumberFormatter.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"

#include <cmath>

namespace {

using namespace SpectrometryRequestParameters;

// The run's data set of the column that holds the measured values the
// concentration page shows beside the run's concentrations.
ZDataToken MeasuredValuesToken(SpectrometerController& controller, int run, bool knowns, const QUuid& shown)
{
    int concRun = 0;
    int measType = 0;
    // An unknown run gives an empty token, whose null ids the caller still writes into its reply.
    if (!controller.GetRunMeasTypeAndConcRun(static_cast<unsigned>(run), concRun, measType))
        return ZDataToken();
    QUuid column;
    // For an absorbance spectrum the values come from a column at a single wavelength, in
    // transmittance or absorbance to match what the page shows. Other measurement types reach
    // their column through partner sources instead.
    if (measType == Spectrometry::AbsorbanceSpectrum) {
        // With no source shown, absorbance is assumed.
        const int shownType = shown.isNull() ? Spectrometry::AbsorbanceSpectrum
                                             : controller.GetMeasurementTypeOfSource(shown);
        const bool transmittance =
            shownType == Spectrometry::TransmittanceSpectrum || shownType == Spectrometry::TransmittanceAtWavelength;
        // The second argument chooses between the column of the known samples and that of the
        // unknown ones, hence the negation.
        controller.GetMeasurementSourceId(
            transmittance ? Spectrometry::TransmittanceAtWavelength : Spectrometry::AbsorbanceAtWavelength, !knowns,
            column);
    } else {
        QUuid spectrum;
        controller.GetMeasurementSourceId(measType, false, spectrum);
        // Partner 1 of the spectrum is the column for the known samples; for unknown ones a second
        // step takes partner 0 of that column. The order matters, because the second step starts
        // from the result of the first.
        column = controller.GetPartnerSourceToken(spectrum, 1).GetEUID();
        if (!knowns)
            column = controller.GetPartnerSourceToken(column, 0).GetEUID();
    }
    // The data set is chosen by the concentration run, not by the run number the request named.
    return controller.GetSourceRunToken(column, static_cast<unsigned>(concRun));
}

// A number the formulas of the solution can be written with: one that is no
// number, or too large for the formatter to write, would leave a formula
// without its divisor or divide by infinity. A text such as "1e999" reads as
// the largest value the parser gives, 1e308.
bool IsWritableLineNumber(double value)
{
    // The finite test turns away NaN and both infinities; the absolute value holds negative slopes
    // and intercepts to the same limit, which is itself still allowed.
    return std::isfinite(value) && std::abs(value) <= ZNumberFormatter::kDefaultRangeLimit;
}

}  // namespace

// Finds the two data sets the concentration page pairs, the concentrations and the measured
// values, and replies with their column and data set ids. The concentrations are chosen by the
// run's group, the measured values by its concentration run.
JsonObject SpectrometryModuleViewModel::GetConcentrationSources(const JsonObject& params)
{
    int run = 0;
    bool knowns = false;
    bool withUnit = false;
    QString shownText;
    int group = 0;
    // The order counts: the controller is tested before it is used, and the run is read before its
    // group is looked up. Any missing parameter ends the request here.
    if (!m_controller || !ReadRunNumber(params, run) || !ReadFlag(params, SpectrometryKeys::ShowsKnowns, knowns) ||
        !ReadFlag(params, SpectrometryKeys::GetUnitInfo, withUnit) ||
        !ReadString(params, JsonKeys::measurementEUID, shownText) ||
        !m_controller->GetRunConcGroup(static_cast<unsigned>(run), group))
        return ReplySuccess(false);
    const ZDataToken concentrations =
        knowns ? m_controller->GetConcentrationToken(group) : m_controller->GetUnknownConcentrationToken(group);
    // A text that is no valid id becomes a null QUuid, which MeasuredValuesToken treats as nothing
    // shown.
    const ZDataToken measured = MeasuredValuesToken(*m_controller, run, knowns, QUuid(shownText));
    int concRun = 0;
    int measType = 0;
    // Asked again because MeasuredValuesToken returns only the token, while the reply also needs
    // the concentration run; it stays 0 if the controller has none.
    m_controller->GetRunMeasTypeAndConcRun(static_cast<unsigned>(run), concRun, measType);
    JsonObject reply{{SpectrometryKeys::ConcMeasID, HandlerParams::EuidText(concentrations.GetEUID())},
                     {SpectrometryKeys::ConcSetID, HandlerParams::EuidText(concentrations.GetDataSetID())},
                     {SpectrometryKeys::ConcGroupNumber, group},
                     {SpectrometryKeys::MeasID, HandlerParams::EuidText(measured.GetEUID())},
                     {SpectrometryKeys::MeasRunID, HandlerParams::EuidText(measured.GetDataSetID())},
                     {SpectrometryKeys::MeasRunNumber, concRun},
                     {SpectrometryKeys::Success, true}};
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The unit is looked up only on request and only for an existing column. Otherwise the reply
    // leaves out both unit keys and still reports success.
    const ZData::IDataSource* column = withUnit && repository != nullptr && !concentrations.GetEUID().isNull()
                                           ? repository->GetDataSource(concentrations.GetEUID())
                                           : nullptr;
    if (column != nullptr) {
        reply[SpectrometryKeys::ConcUnitType] = column->GetBaseUnit();
        reply[SpectrometryKeys::ConcUnitName] = HandlerParams::Utf8(column->GetUnitName());
    }
    return reply;
}

// Replies with the target that holds after the update, which need not be the one asked for, and
// with -1 when there is none.
JsonObject SpectrometryModuleViewModel::SetConcentrationTarget(const JsonObject& params)
{
    int target = 0;
    bool known = false;
    if (!m_controller || !ReadInteger(params, SpectrometryKeys::TargetIndex, target) ||
        !ReadFlag(params, SpectrometryKeys::KnownData, known))
        return ReplyIntegerValue(-1);
    m_controller->UpdateManualSamplingTargets(target, known);
    int index = -1;
    int recordingRun = 0;
    bool showsKnowns = false;
    int firstTarget = 0;
    // A target counts only while a run is being recorded. Because both calls must succeed,
    // firstTarget's initial 0 can't be mistaken for a real index 0.
    if (m_controller->GetRecordingRunNumber(recordingRun) &&
        m_controller->GetManualSamplingTarget(firstTarget, showsKnowns))
        index = firstTarget;
    return ReplyIntegerValue(index);
}

JsonObject SpectrometryModuleViewModel::ChangeConcentrationUnit(const JsonObject& params)
{
    QString unit;
    if (!m_controller || !ReadString(params, SpectrometryKeys::UnitName, unit))
        return ReplySuccess(false);
    // The controller decides whether the unit is accepted, so a request with a readable name can
    // still fail.
    return ReplySuccess(m_controller->SetConcentrationUnitName(unit));
}

// All four limits have to be present, so a graph's scales are replaced as a whole and never in
// part. The source id tells the controller which of the run's sources they belong to.
JsonObject SpectrometryModuleViewModel::StoreGraphAxisScales(const JsonObject& params)
{
    int solutionRun = 0;
    QString source;
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
    double yMax = 0;
    if (!m_controller || !ReadSolutionRunNumber(params, solutionRun) ||
        !ReadString(params, JsonKeys::measurementEUID, source) || !ReadNumber(params, SpectrometryKeys::XMin, xMin) ||
        !ReadNumber(params, SpectrometryKeys::XMax, xMax) || !ReadNumber(params, SpectrometryKeys::YMin, yMin) ||
        !ReadNumber(params, SpectrometryKeys::YMax, yMax))
        return ReplySuccess(false);
    return ReplySuccess(
        m_controller->SetGraphAxisScales(static_cast<unsigned>(solutionRun), QUuid(source), xMin, xMax, yMin, yMax));
}

// Takes slope and intercept as JSON numbers, while SetLinearFitText takes them as localized text.
// Both end in ReplyLinearFit, so checks and storage are the same for the two.
JsonObject SpectrometryModuleViewModel::SetLinearFit(const JsonObject& params)
{
    int solutionRun = 0;
    double slope = 0;
    double intercept = 0;
    if (!m_controller || !ReadSolutionRunNumber(params, solutionRun) ||
        !ReadNumber(params, SpectrometryKeys::Slope, slope) ||
        !ReadNumber(params, SpectrometryKeys::Intercept, intercept))
        return ReplySuccess(false);
    return ReplyLinearFit(params, solutionRun, slope, intercept);
}

JsonObject SpectrometryModuleViewModel::SetLinearFitText(const JsonObject& params)
{
    int solutionRun = 0;
    double slope = 0;
    double intercept = 0;
    if (!m_controller || !ReadSolutionRunNumber(params, solutionRun) ||
        !ReadLocalizedNumber(params, SpectrometryKeys::Slope, true, slope) ||
        !ReadLocalizedNumber(params, SpectrometryKeys::Intercept, true, intercept))
        return ReplySuccess(false);
    return ReplyLinearFit(params, solutionRun, slope, intercept);
}

// Uses m_controller without testing it, so a caller has to do that first, as both callers here do.
JsonObject SpectrometryModuleViewModel::ReplyLinearFit(const JsonObject& params, int solutionRun, double slope,
                                                      double intercept)
{
    bool fromFit = false;
    // Both numbers are checked before anything is stored: a slope of 0.05 with an intercept of NaN
    // is refused and the run keeps its previous line.
    if (!ReadFlag(params, SpectrometryKeys::FromFit, fromFit) || !IsWritableLineNumber(slope) ||
        !IsWritableLineNumber(intercept))
        return ReplySuccess(false);
    // Stored as 0 for a fitted line and 1 for a typed one; NeverSet is not written here, so a
    // stored line is told apart from the default.
    const int source = fromFit ? Spectrometry::SolutionRunInfo::Fitted : Spectrometry::SolutionRunInfo::TypedIn;
    m_controller->SetSolutionRunInfo(static_cast<unsigned>(solutionRun), slope, intercept, source);
    return ReplyLine(solutionRun, slope, intercept, source);
}

// Only builds the reply and stores nothing. Slope and intercept go out twice, as numbers to
// calculate with and as formatted text to show.
JsonObject SpectrometryModuleViewModel::ReplyLine(int solutionRun, double slope, double intercept, int source)
{
    return {{SpectrometryKeys::SolutionRunNumber, solutionRun},
            {SpectrometryKeys::Slope, slope},
            {SpectrometryKeys::Intercept, intercept},
            {SpectrometryKeys::SlopeIntSource, source},
            {SpectrometryKeys::SlopeString, SpectrometryReplyTexts::LineNumberText(slope)},
            {SpectrometryKeys::InterceptString, SpectrometryReplyTexts::LineNumberText(intercept)},
            {SpectrometryKeys::Success, true}};
}
