// The requests that keep the page and the controller in step: the page and
// tab, the solution runs of a tab and their selection, the stored settings
// of runs, a run's analysis wavelength and the removal of deleted runs.
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryKeys.h"
#include "app/spectrometry/requests/SpectrometryReplyTexts.h"
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"
#include "hardware/api/ISpectrometerSettings.h"

namespace {

using namespace SpectrometryRequestParameters;

// The solution page's settings when it shows no solution run yet.
constexpr int kDefaultIntegrationTimeMicroseconds = 10000;
constexpr int kDefaultSolutionSmoothing = 35;

// Tests an inclusive range, so it relies on the order of the tab enumerators: a tab added between
// these two counts as a solution tab too.
bool IsTabOfSolutionPages(int tab)
{
    return tab >= Spectrometry::AbsorbanceTab && tab <= Spectrometry::SecondExcitationTab;
}

// The tab's measurement type and the run given in the request, for the
// requests that act on a run of a tab.
struct TabRunRequest {
    int page = 0;
    int tab = 0;
    int run = 0;
    int measType = 0;
};

// The steps depend on their order, since the measurement type is derived from the page and tab
// read first. A false answer can leave the struct partly filled, for example with page and tab but
// no run, so callers must not use it then. On the time page the lookup is made with its flag set
// to true.
bool ReadTabRunRequest(const JsonObject& params, TabRunRequest& request)
{
    return ReadPageAndTab(params, request.page, request.tab) && ReadRunNumber(params, request.run) &&
           Spectrometry::MeasurementTypeForTab(request.tab, request.page == Spectrometry::TimePage, request.measType);
}

}  // namespace

JsonObject SpectrometryModuleViewModel::SetPageAndTab(const JsonObject& params)
{
    int page = 0;
    int tab = 0;
    if (!m_controller || !ReadPageAndTab(params, page, tab))
        return ReplySuccess(false);
    const bool pageOfTabs = page >= Spectrometry::SolutionPage && page <= Spectrometry::TimePage;
    // The light page is accepted with whatever tab came along, while the solution to time pages
    // need a tab in range. For other combinations the controller keeps its page and tab, but the
    // steps below still run and the reply is still a success.
    if (page == Spectrometry::LightPage || (pageOfTabs && IsTabOfSolutionPages(tab)))
        m_controller->ChangePageAndTab(page, tab);
    const unsigned solutionRun = m_controller->GetSelectedSolutionRunForTab(tab);
    Drosk::ISpectrometerSettings* settings = m_controller->GetSpectrometerSettings();
    // Run number 0 stands for no selected solution run. Then there is nothing to take settings
    // from, so the spectrometer gets defaults: 10000 microseconds (10 ms), one scan, and smoothing
    // 35 on the solution page or 0 on the light page, with that page's smoothing unlocked.
    if (solutionRun == 0 && settings != nullptr &&
        (page == Spectrometry::LightPage || page == Spectrometry::SolutionPage)) {
        settings->SetIntegrationTime(kDefaultIntegrationTimeMicroseconds);
        settings->SetScansToAverage(1);
        settings->SetSmoothing(page == Spectrometry::SolutionPage ? kDefaultSolutionSmoothing : 0);
        m_controller->SetSmoothingLocked(page, false);
    }
    double wavelength = -1;
    // With a run selected, only its stored wavelength is carried over to the spectrometer; a run
    // without one leaves the current wavelength alone.
    if (solutionRun != 0 && m_controller->GetRunWavelength(solutionRun, wavelength) && settings != nullptr)
        settings->SetWavelength(wavelength);
    return ReplySuccess(true);
}

JsonObject SpectrometryModuleViewModel::GetSolutionRuns(const JsonObject& params)
{
    int tab = 0;
    int measType = 0;
    QList<int> runs;
    QList<QString> names;
    // The tab's measurement type is looked up first because FindRuns searches by it. An unknown
    // tab or a failed search ends the request here, before any list is built.
    if (!m_controller || !ReadInteger(params, SpectrometryKeys::TabType, tab) ||
        !Spectrometry::MeasurementTypeForTab(tab, false, measType) ||
        !m_controller->FindRuns(measType, Spectrometry::SolutionRun, false, 0, runs, names))
        return ReplySuccess(false);
    unsigned selected = 0;
    // Having no selection is not an error here, so the result is not checked and selected begins
    // at 0.
    m_controller->GetSelectedSolutionRunOfMeasType(measType, selected);
    JsonArray list;
    // The two lists run in parallel by index. names.value() gives an empty string past the end, so
    // a shorter name list costs a name and not an out-of-range access.
    for (int index = 0; index < runs.size(); ++index) {
        list.emplace_back(JsonObject{
            {SpectrometryKeys::SolnRunID, runs[index]},
            {SpectrometryKeys::SolnRunName, HandlerParams::Utf8(names.value(index))},
            {SpectrometryKeys::HasAnalysisWavelength, m_controller->RunHasWavelength(static_cast<unsigned>(runs[index]))},
        });
    }
    // The unsigned run number is cast to double for JSON, and a double holds every 32-bit integer
    // exactly.
    return {{SpectrometryKeys::SolnRunList, std::move(list)},
            {SpectrometryKeys::SolnRunID, static_cast<double>(selected)},
            {SpectrometryKeys::Success, true}};
}

JsonObject SpectrometryModuleViewModel::GetRunSettings(const JsonObject& params)
{
    int run = 0;
    // Run number 0 is the failure answer of this request, which has no success key; AddRunSettings
    // puts the real number in once it finds settings.
    JsonObject reply{{SpectrometryKeys::RunNumber, 0}};
    if (ReadRunNumber(params, run))
        AddRunSettings(run, true, reply);
    return reply;
}

JsonObject SpectrometryModuleViewModel::GetSolutionRunDetails(const JsonObject& params)
{
    int solutionRun = 0;
    JsonObject reply{{SpectrometryKeys::RunNumber, 0}};
    // AddRunSettings also answers false when there is no controller, which is why the code below
    // uses m_controller without testing it. Keep this call ahead of those uses.
    if (!ReadSolutionRunNumber(params, solutionRun) || !AddRunSettings(solutionRun, false, reply))
        return reply;
    const auto run = static_cast<unsigned>(solutionRun);
    double wavelength = -1;
    // The wavelength key is left out when the run has none, whereas the period and bandwidth below
    // are put in the reply in every case, starting from 0 and -1.
    if (m_controller->GetRunWavelength(run, wavelength))
        reply[SpectrometryKeys::AnalysisWavelength] = wavelength;
    double period = 0;
    double bandwidth = -1;
    m_controller->GetRunSamplePeriodAndBandwidth(run, period, bandwidth);
    reply[SpectrometryKeys::SampleRate] = period;
    reply[SpectrometryKeys::Bandwidth] = bandwidth;
    double slope = 0;
    double intercept = 0;
    int source = 0;
    // Slope, intercept and source appear together or not at all, so a missing slope key tells the
    // page that no line was read.
    if (m_controller->GetSolutionRunInfo(run, slope, intercept, source)) {
        reply[SpectrometryKeys::Slope] = slope;
        reply[SpectrometryKeys::Intercept] = intercept;
        reply[SpectrometryKeys::SlopeIntSource] = source;
    }
    return reply;
}

JsonObject SpectrometryModuleViewModel::GetRunSolutionInfo(const JsonObject& params)
{
    int run = 0;
    if (!m_controller || !ReadRunNumber(params, run))
        return {{SpectrometryKeys::RunNumber, 0}};
    JsonObject reply{{SpectrometryKeys::RunNumber, run}};
    unsigned solutionRun = 0;
    // A reply with only the run number means that the run was read but no solution run was found
    // for it; run number 0 means that the request itself could not be read.
    if (m_controller->FindSolutionRunOfRun(static_cast<unsigned>(run), solutionRun)) {
        double period = 0;
        double bandwidth = -1;
        m_controller->GetRunSamplePeriodAndBandwidth(static_cast<unsigned>(run), period, bandwidth);
        reply[SpectrometryKeys::SolnRunID] = static_cast<double>(solutionRun);
        reply[SpectrometryKeys::SampleRate] = period;
        reply[SpectrometryKeys::Bandwidth] = bandwidth;
    }
    return reply;
}

JsonObject SpectrometryModuleViewModel::ForgetDeletedRun(const JsonObject& params)
{
    TabRunRequest request;
    if (!m_controller || !ReadTabRunRequest(params, request))
        return ReplySuccess(false);
    const auto run = static_cast<unsigned>(request.run);
    QUuid runId;
    // The page decides both what is looked up and what is deleted: a solution run's spectrum on
    // the solution page, a standard run's concentration on the time page. The run number must
    // first resolve to an id of the expected type, and requests from other pages fall through to
    // false.
    if (request.page == Spectrometry::SolutionPage &&
        m_controller->GetMatchingRunId(run, request.measType, Spectrometry::SolutionRun, runId))
        return ReplySuccess(m_controller->DeleteSpectrumRun(runId));
    if (request.page == Spectrometry::TimePage &&
        m_controller->GetMatchingRunId(run, request.measType, Spectrometry::StandardRun, runId))
        return ReplySuccess(m_controller->DeleteConcentrationRun(runId));
    return ReplySuccess(false);
}

JsonObject SpectrometryModuleViewModel::ForgetSolutionRun(const JsonObject& params)
{
    int solutionRun = 0;
    // Zero and negative numbers are refused before the cast, because -1 would turn into 4294967295
    // as a 32-bit unsigned.
    if (!m_controller || !ReadSolutionRunNumber(params, solutionRun) || solutionRun <= 0)
        return ReplySuccess(false);
    return ReplySuccess(m_controller->ForgetDeletedSolutionRun(static_cast<unsigned>(solutionRun)));
}

JsonObject SpectrometryModuleViewModel::SelectSolutionRun(const JsonObject& params)
{
    int tab = 0;
    int solutionRun = 0;
    if (!m_controller || !ReadInteger(params, SpectrometryKeys::TabType, tab) || !IsTabOfSolutionPages(tab) ||
        !ReadSolutionRunNumber(params, solutionRun))
        return ReplySuccess(false);
    // The selection is made before the wavelength is looked up and does not depend on it: a run
    // without a wavelength, or a missing settings object, still gives a success.
    m_controller->SelectSolutionRunForTab(tab, static_cast<unsigned>(solutionRun));
    double wavelength = -1;
    if (Drosk::ISpectrometerSettings* settings = m_controller->GetSpectrometerSettings();
        settings != nullptr && m_controller->GetRunWavelength(static_cast<unsigned>(solutionRun), wavelength))
        settings->SetWavelength(wavelength);
    return ReplySuccess(true);
}

JsonObject SpectrometryModuleViewModel::ChangeAnalysisWavelength(const JsonObject& params)
{
    int run = 0;
    double requested = 0;
    // SetRunWavelength is the last operand on purpose: the wavelength is written only after the
    // controller, a non-zero run and the value have all been checked.
    if (!m_controller || !ReadRunNumber(params, run) || run == 0 || !ReadRunValue(params, requested) ||
        !m_controller->SetRunWavelength(static_cast<unsigned>(run), requested))
        return ReplySuccess(false);
    // The wavelength is read back, so the numeric value in the reply is what the controller now
    // holds, while the text is formatted from the requested number. A failed read back shows in
    // the success flag.
    double stored = -1;
    const bool success = m_controller->GetRunWavelength(static_cast<unsigned>(run), stored);
    int page = 0;
    int tab = 0;
    m_controller->GetPageAndTab(page, tab, false);
    Drosk::ISpectrometerSettings* settings = m_controller->GetSpectrometerSettings();
    // The spectrometer follows the change only when the edited run is the one selected on the
    // current tab; editing another run must not move the wavelength in use.
    if (settings != nullptr && static_cast<unsigned>(run) == m_controller->GetSelectedSolutionRunForTab(tab))
        settings->SetWavelength(stored);
    return {{SpectrometryKeys::RunNumber, run},
            {SpectrometryKeys::WavelengthValue, stored},
            {SpectrometryKeys::WavelengthString, SpectrometryReplyTexts::WavelengthText(requested)},
            {SpectrometryKeys::Success, success}};
}
