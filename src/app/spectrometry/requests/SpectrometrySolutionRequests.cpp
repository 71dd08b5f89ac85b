// The requests about the solution run a tab analyses: the selection, whether
// a page has runs, the list of runs, the stored graph limits, the
// concentration calculations of a solution run and its line.
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryKeys.h"
#include "app/spectrometry/requests/SpectrometryReplyKeys.h"
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/support/ColorValue.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataSymbol.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QVariant>

#include <algorithm>
#include <optional>

namespace {

using namespace SpectrometryRequestParameters;

// Gives no value both when there is no parameter manager and when the call returns something other
// than 0, its success code. Names and times share it, so callers need to test only the optional.
std::optional<QVariant> RunParameterValue(unsigned run, const QUuid& parameter)
{
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    QVariant value;
    if (parameters == nullptr || parameters->GetRunParameterDisplayText(value, run, parameter) != 0)
        return std::nullopt;
    return value;
}

// A run's start or stop in the user's short date-time format; empty when
// the run has none.
std::string RunTimeText(unsigned run, const QUuid& parameter)
{
    const std::optional<QVariant> value = RunParameterValue(run, parameter);
    // A missing parameter and a value that does not convert to a date both end as an invalid
    // QDateTime, so one validity test covers the two cases.
    const QDateTime time = value ? value->toDateTime() : QDateTime();
    return time.isValid() ? HandlerParams::Utf8(QLocale::system().toString(time, QLocale::ShortFormat)) : "";
}

// The plot symbol of the run's data set in the column of the measurement
// type, when it has one.
void AddRunGlyph(SpectrometerController& controller, int measType, unsigned run, JsonObject& entry)
{
    QUuid column;
    // Without a column, or without a data set for the run below, the entry is left as it is; the
    // symbol and color keys are therefore added together or not at all.
    if (!controller.GetMeasurementSourceId(measType, false, column))
        return;
    ZData::IDataInfo* dataSet =
        SpectrometerController::FindRunDataSet(column, ZDataMeasurement::RunGroupType, static_cast<int>(run));
    if (dataSet == nullptr)
        return;
    const ZDataSymbol* symbol = dataSet->GetSymbol();
    // A data set without a symbol of its own is given the shape of a default-constructed
    // ZDataSymbol, so the page gets a shape for it too.
    entry[SpectrometryKeys::DataSymbol] = symbol != nullptr ? symbol->GetShape() : ZDataSymbol().GetShape();
    entry[SpectrometryKeys::DataColor] = HandlerParams::Utf8(ColorToHexString(dataSet->GetSymbolColor()));
}

// What request 12 lists on a page and tab.
struct RunListing {
    int measType = 0;
    int runType = 0;
    // Stays 0 on the light and solution pages, which do not depend on a selected solution run.
    unsigned solutionRun = 0;
    int concentrationRun = 0;
    // On the time page, the solution run's own runs when it has any.
    std::optional<std::vector<int>> onlyRuns;
};

// Works out which runs a page lists, without fetching the list itself. False means that the page
// is unknown, the tab has no measurement type or, on the concentration page, the selected solution
// run cannot be resolved; the listing may be partly filled then.
bool ChooseRunListing(SpectrometerController& controller, int page, int tab, RunListing& listing)
{
    switch (page) {
    // The tab plays no part here: the light page lists the same source runs whichever tab was
    // sent.
    case Spectrometry::LightPage:
        listing.measType = Spectrometry::IntensitySpectrum;
        listing.runType = Spectrometry::SourceRun;
        return true;
    case Spectrometry::SolutionPage:
        listing.runType = Spectrometry::SolutionRun;
        return Spectrometry::MeasurementTypeForTab(tab, false, listing.measType);
    case Spectrometry::ConcentrationPage: {
        int tabType = 0;
        listing.runType = Spectrometry::ConcentrationRun;
        // Each step feeds the next: the tab gives the type under which the solution run is
        // selected, and that run gives the concentration run and the type to list. The local
        // tabType is only the key to the selection and must not end up in the listing.
        return Spectrometry::MeasurementTypeForTab(tab, false, tabType) &&
               controller.GetSelectedSolutionRunOfMeasType(tabType, listing.solutionRun) &&
               controller.GetRunMeasTypeAndConcRun(listing.solutionRun, listing.concentrationRun, listing.measType);
    }
    case Spectrometry::TimePage: {
        int tabType = 0;
        // The type is asked for twice on this page: with false for the key of the solution run
        // selection, and with true at the end for the type whose runs are listed.
        if (!Spectrometry::MeasurementTypeForTab(tab, false, tabType))
            return false;
        // Unlike on the concentration page, a selection is optional here; without one, solutionRun
        // is not required and the listing still succeeds.
        if (controller.GetSelectedSolutionRunOfMeasType(tabType, listing.solutionRun)) {
            std::vector<int> runs;
            QList<QUuid> runIds;
            // Set only when the solution run has runs. An unset optional means that no filter
            // applies, whereas an empty vector would make GetAllRunInfo drop every candidate.
            if (controller.GetSolutionRunRunIds(listing.solutionRun, runs, runIds))
                listing.onlyRuns = runs;
        }
        listing.runType = Spectrometry::StandardRun;
        return Spectrometry::MeasurementTypeForTab(tab, true, listing.measType);
    }
    default:
        return false;
    }
}

}  // namespace

JsonObject SpectrometryModuleViewModel::GetTabAnalysisRun(const JsonObject& params)
{
    int tab = 0;
    int requested = 0;
    int measType = 0;
    // The requested run has to be in the request even if the tab already has a selection and the
    // number ends up unused.
    if (!ReadInteger(params, SpectrometryKeys::TabType, tab) || !ReadSolutionRunNumber(params, requested) ||
        !m_controller || !Spectrometry::MeasurementTypeForTab(tab, false, measType))
        return ReplySuccess(false);
    unsigned solutionRun = 0;
    // An existing selection wins over the requested run. Only a tab without one takes the
    // requested number, which must be positive before it is cast to unsigned.
    if (!m_controller->GetSelectedSolutionRunOfMeasType(measType, solutionRun)) {
        if (requested <= 0)
            return ReplySuccess(false);
        m_controller->SelectSolutionRunForTab(tab, static_cast<unsigned>(requested));
        // The selection is read again because SelectSolutionRunForTab is not asked whether it
        // worked; the reply names the run the controller really holds.
        if (!m_controller->GetSelectedSolutionRunOfMeasType(measType, solutionRun))
            return ReplySuccess(false);
    }
    double wavelength = -1;
    const bool hasWavelength = m_controller->GetRunWavelength(solutionRun, wavelength);
    return {{SpectrometryKeys::SolnRunID, static_cast<double>(solutionRun)},
            {SpectrometryKeys::HasAnalysisWavelength, hasWavelength},
            {SpectrometryKeys::AnalysisWavelength, wavelength},
            {SpectrometryKeys::Success, true}};
}

JsonObject SpectrometryModuleViewModel::GetPageRunState(const JsonObject& params)
{
    // The reply starts as the failure answer with all three keys, so every early return gives the
    // page a complete object.
    JsonObject reply{{SpectrometryKeys::Success, false},
                     {SpectrometryKeys::HasRuns, false},
                     {SpectrometryKeys::SolnRunID, 0}};
    int page = 0;
    int tab = 0;
    if (!m_controller || !ReadPageAndTab(params, page, tab))
        return reply;
    int measType = Spectrometry::IntensitySpectrum;
    // The light page keeps the intensity spectrum type and skips the tab lookup, so its tab may be
    // one without a measurement type.
    if (page != Spectrometry::LightPage && !Spectrometry::MeasurementTypeForTab(tab, false, measType))
        return reply;
    if (page == Spectrometry::LightPage || page == Spectrometry::SolutionPage) {
        QList<int> runs;
        QList<QString> names;
        const int runType = page == Spectrometry::LightPage ? Spectrometry::SourceRun : Spectrometry::SolutionRun;
        const bool found = m_controller->FindRuns(measType, runType, false, 0, runs, names);
        // Success and HasRuns answer different questions: whether the search worked, and whether
        // it found anything. The solution run id stays 0, as these two pages do not depend on a
        // selected one.
        reply[SpectrometryKeys::Success] = found;
        reply[SpectrometryKeys::HasRuns] = !runs.isEmpty();
        return reply;
    }
    unsigned solutionRun = 0;
    if ((page != Spectrometry::ConcentrationPage && page != Spectrometry::TimePage) ||
        !m_controller->GetSelectedSolutionRunOfMeasType(measType, solutionRun))
        return reply;
    reply[SpectrometryKeys::HasAnalysisWavelength] = m_controller->RunHasWavelength(solutionRun);
    bool hasConcentrationRuns = false;
    bool hasStandardRuns = false;
    // This call fills the two flags that HasRuns is chosen from below, so it has to come first.
    reply[SpectrometryKeys::Success] =
        m_controller->GetSolutionRunUsage(solutionRun, hasConcentrationRuns, hasStandardRuns);
    reply[SpectrometryKeys::HasRuns] =
        page == Spectrometry::ConcentrationPage ? hasConcentrationRuns : hasStandardRuns;
    reply[SpectrometryKeys::SolnRunID] = static_cast<double>(solutionRun);
    return reply;
}

JsonObject SpectrometryModuleViewModel::GetAllRunInfo(const JsonObject& params)
{
    // LastKey is the index of the last listed run, and -1 goes with an empty list. A failed
    // request therefore differs from an empty listing only in its success flag.
    const JsonObject failure{{SpectrometryKeys::Success, false}, {SpectrometryKeys::LastKey, -1}};
    bool withGlyphs = false;
    int page = 0;
    int tab = 0;
    RunListing listing;
    if (!ReadFlag(params, SpectrometryKeys::GetGlyphInfo, withGlyphs) || !m_controller ||
        !ReadPageAndTab(params, page, tab) || !ChooseRunListing(*m_controller, page, tab, listing))
        return failure;
    QList<int> candidates;
    QList<QString> names;
    // The concentration page already knows its single run from the solution run, so no search is
    // needed; with run 0 it falls back to searching like the other pages.
    if (page == Spectrometry::ConcentrationPage && listing.concentrationRun != 0)
        candidates.append(listing.concentrationRun);
    else
        m_controller->FindRuns(listing.measType, listing.runType, false, listing.solutionRun, candidates, names);
    JsonArray list;
    for (const int candidate : candidates) {
        const auto run = static_cast<unsigned>(candidate);
        // Applies only on the time page, where it keeps the runs that belong to the selected
        // solution run. Candidates 3, 5 and 8 with onlyRuns 5 and 8 leave 5 and 8, in the order of
        // the candidates.
        if (listing.onlyRuns &&
            std::find(listing.onlyRuns->begin(), listing.onlyRuns->end(), candidate) == listing.onlyRuns->end())
            continue;
        // A run whose name cannot be read is left out of the list altogether, while missing start
        // or stop times merely give empty texts.
        const std::optional<QVariant> name = RunParameterValue(run, RunNameParameterID);
        if (!name)
            continue;
        JsonObject entry{{JsonKeys::RunNumber, candidate},
                         {JsonKeys::RunName, HandlerParams::Utf8(name->toString())},
                         {SpectrometryKeys::StartTime, RunTimeText(run, StartTimeParameterID)},
                         {SpectrometryKeys::StopTime, RunTimeText(run, StopTimeParameterID)}};
        if (withGlyphs)
            AddRunGlyph(*m_controller, listing.measType, run, entry);
        // Each element is a pair of run number and entry, so the page can rebuild a map keyed by
        // run number from a plain array.
        list.emplace_back(JsonArray{candidate, std::move(entry)});
    }
    // Must be computed before list is moved into the reply. Three listed runs give 2, none gives
    // -1.
    const int lastKey = static_cast<int>(list.size()) - 1;
    return {{SpectrometryKeys::AllRunInfo, std::move(list)},
            {SpectrometryKeys::Success, true},
            {SpectrometryKeys::LastKey, lastKey}};
}

JsonObject SpectrometryModuleViewModel::GetGraphAxisBounds(const JsonObject& params)
{
    int solutionRun = 0;
    if (!m_controller || !ReadSolutionRunNumber(params, solutionRun))
        return ReplySuccess(false);
    JsonArray bounds;
    // Asks for up to two sets of limits, the first one and then the other. A set that is not
    // stored is skipped, so the array can hold a single entry, and the page has to tell entries
    // apart by their measurement id, not by position.
    for (const bool first : {true, false}) {
        QUuid source;
        double xMin = 0;
        double xMax = 0;
        double yMin = 0;
        double yMax = 0;
        if (m_controller->GetRunGraphAxisScales(static_cast<unsigned>(solutionRun), first, source, xMin, xMax, yMin,
                                                yMax))
            bounds.emplace_back(JsonObject{{JsonKeys::measurementEUID, HandlerParams::EuidText(source)},
                                           {SpectrometryKeys::XMin, xMin},
                                           {SpectrometryKeys::XMax, xMax},
                                           {SpectrometryKeys::YMin, yMin},
                                           {SpectrometryKeys::YMax, yMax}});
    }
    // Taken before the move below, which may leave bounds empty. One stored set is enough for
    // success.
    const bool found = !bounds.empty();
    return {{SpectrometryKeys::Bounds, std::move(bounds)}, {SpectrometryKeys::Success, found}};
}

JsonObject SpectrometryModuleViewModel::GetConcentrationRunMap(const JsonObject& params)
{
    int solutionRun = 0;
    std::vector<int> runs;
    QList<QUuid> calculations;
    if (!m_controller || !ReadSolutionRunNumber(params, solutionRun) ||
        !m_controller->GetSolutionRunEntries(static_cast<unsigned>(solutionRun), runs, calculations) || runs.empty())
        return ReplySuccess(false);
    JsonArray map;
    // The calculation ids match the runs by position. value() yields a null id where the id list
    // is shorter, so each run keeps its entry.
    for (std::size_t index = 0; index < runs.size(); ++index)
        map.emplace_back(JsonObject{
            {SpectrometryKeys::RunNumber, runs[index]},
            {SpectrometryKeys::ConcMeasID, HandlerParams::EuidText(calculations.value(static_cast<int>(index)))}});
    return {{SpectrometryKeys::ConcRunMap, std::move(map)}, {SpectrometryKeys::Success, true}};
}

JsonObject SpectrometryModuleViewModel::GetConcentrationMeasurementID(const JsonObject& params)
{
    int solutionRun = 0;
    int run = 0;
    std::vector<int> runs;
    QList<QUuid> calculations;
    if (!m_controller || !ReadSolutionRunNumber(params, solutionRun) || !ReadRunNumber(params, run) ||
        !m_controller->GetSolutionRunEntries(static_cast<unsigned>(solutionRun), runs, calculations))
        return ReplySuccess(false);
    // The position of the run leads to its calculation: with runs 4, 7 and 9, run 7 is at index 1
    // and gets the second id. If a run occurred twice, the first position would count.
    const auto found = std::find(runs.begin(), runs.end(), run);
    if (found == runs.end())
        return ReplySuccess(false);
    const QUuid calculation = calculations.value(static_cast<int>(found - runs.begin()));
    return {{SpectrometryKeys::SolutionRunNumber, solutionRun},
            {SpectrometryKeys::RunNumber, run},
            {SpectrometryKeys::ConcMeasID, HandlerParams::EuidText(calculation)},
            {SpectrometryKeys::Success, true}};
}

JsonObject SpectrometryModuleViewModel::GetSolutionRunLine(const JsonObject& params)
{
    int solutionRun = 0;
    // Run 0 is refused here, so the default line below is given out only for a request that names
    // a run.
    if (!m_controller || !ReadSolutionRunNumber(params, solutionRun) || solutionRun == 0)
        return ReplySuccess(false);
    // Slope 1 with intercept 0 maps each value to itself, and the NeverSet source lets the page
    // tell this line from one that was set. GetSolutionRunDetails treats the same case differently
    // and leaves the line keys out.
    double slope = 1;
    double intercept = 0;
    int source = Spectrometry::SolutionRunInfo::NeverSet;
    // A solution run without a line answers the default one.
    m_controller->GetSolutionRunInfo(static_cast<unsigned>(solutionRun), slope, intercept, source);
    return ReplyLine(solutionRun, slope, intercept, source);
}
