// The controller's concentration analysis: the line of each solution run, the
// calculated concentration column of each of its standard runs, and what
// goes when runs are deleted.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometryRunParameter.h"
#include "core/text/ZNumberFormatter.h"
#include "data/calculated/ICalculationMeasurement.h"
#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/expressions/ICalculationTransactionInfo.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/parser/ICalculationParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ExpressionAnalysis.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataGroupTypes.h"
#include "experiment/ZExperimentControl.h"

#include <cmath>
#include <memory>

namespace {

using Spectrometry::SolutionRunInfo;

// Goes with the unit text to SetCustomGenericType for each column that
// ConfigureConcentrationMeasurement sets up.
constexpr int kConcentrationGenericType = 86;
constexpr int kConcentrationFixedDecimals = 3;
constexpr int kFormulaDigits = 12;
// A slope whose formula text would read 0 divides by this instead.
constexpr double kSmallestSlope = 0.0001;
// Half of the twelfth decimal, so it is tied to kFormulaDigits: 4e-13 rounds to 0.000000000000,
// while 6e-13 still rounds to 0.000000000001. Change the two constants together.
constexpr double kSlopeReadingAsZero = 5e-13;
const QString kConcentrationShortName = QStringLiteral("Concentration");
const char kConcCalcAddedEvent[] = "SpectrometerConcCalcAdded";
// The analysis code of a formula the parser read without fault.
constexpr quint32 kFormulaParsed = 0;

QString FormulaNumber(double value)
{
    return ZNumberFormatter::FormatDouble(value, true, kFormulaDigits, false, false);
}

// The calculator's reference to one column's data in one run.
QString RunDataReference(const QUuid& column, const QUuid& runId)
{
    // The two 0x1A characters enclose the pair and 0x1D parts the column's id from the run's.
    // Neither character can occur in the text of a QUuid, so the reference splits in only one way.
    return QStringLiteral("[") + QChar(0x1A) + column.toString() + QChar(0x1D) + runId.toString() + QChar(0x1A) +
           QStringLiteral("]");
}

// Gives a null id when there is no parameter manager. DeleteRunFinally tests for that, while the
// lookups further down pass the null id on to their callers.
QUuid RunIdOfNumber(unsigned run)
{
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    return parameters != nullptr ? parameters->GetRunIDForRunNumber(run) : QUuid();
}

// The calculator's parser and its workbook scope; both or neither.
struct WorkbookCalculator {
    ZCalcManager* manager = nullptr;
    ZCalcParserLib::ICalculationParser* parser = nullptr;
    ZCalcScopeContainer* scope = nullptr;

    WorkbookCalculator()
    {
        manager = ZCalcManager::Instance();
        parser = manager != nullptr ? manager->GetCalculationParser() : nullptr;
        scope = manager != nullptr ? manager->GetScopeContainer(ZCalcManager::ScopeWorkbook) : nullptr;
    }
    // Callers test this before Store or any use of the scope, since both pointers are used there
    // without a further check.
    bool IsReady() const { return parser != nullptr && scope != nullptr; }

    // Stores the formula at the row (-1 a new one); a formula that does not
    // parse is not stored, so that a row it would replace keeps its own.
    // The row it went to, else -1.
    int Store(const QString& text, int row, const QUuid& euid, ZCalcParserLib::ICalculationTransactionInfo* info) const
    {
        // The parser belongs to the manager and is not made here, so it is reset before the text
        // goes in and again once the result is stored, and one formula leaves nothing behind for
        // the next.
        parser->Reset();
        parser->Parse(text, 0);
        // The analysis has to be read, and the expression stored, before the second Reset, because
        // both work on what the parser holds from this Parse.
        const bool parsed = parser->GetExpressionAnalysis().code == kFormulaParsed;
        const int stored = parsed ? parser->StoreExpression(ZCalcManager::ScopeWorkbook, row, true, euid, info) : -1;
        parser->Reset();
        return stored;
    }
};

// A null id is ignored, so callers can pass on whatever their entry held without testing it first.
void DeleteCalculationColumn(const QUuid& euid)
{
    if (ZData::IRepository* repository = ZData::IRepository::Instance(); repository != nullptr && !euid.isNull())
        repository->DeleteDataSource(euid, false);
}

// Turns the run number back into the id that the experiment control deletes by. A number that no
// longer resolves to a run is passed over, so asking again for a run already gone does no harm.
void DeleteRunFinally(int run)
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    const QUuid runId = RunIdOfNumber(static_cast<unsigned>(run));
    if (control != nullptr && !runId.isNull())
        control->DeleteRun(runId, false, 0, QUuid());
}

}  // namespace

// ---- the line ----

void SpectrometerController::SetSolutionRunInfo(unsigned solutionRun, double slope, double intercept, int source)
{
    const auto found = m_solutionRunInfos.find(solutionRun);
    if (found == m_solutionRunInfos.end()) {
        // A solution seen for the first time has no entries yet, so there is no formula to rebuild
        // and the line is only stored.
        m_solutionRunInfos[solutionRun] = SolutionRunInfo{slope, intercept, source, {}};
        return;
    }
    SolutionRunInfo& info = found->second;
    // The comparison is exact, so any change of either number rebuilds the formulas. A call that
    // repeats both numbers leaves the record as it was, including its source.
    if (info.slope == slope && info.intercept == intercept)
        return;
    // The new line must be in the record before the update is called, because
    // UpdateConcentrationCalculations gets only the run number and reads slope and intercept from
    // the map.
    info.slope = slope;
    info.intercept = intercept;
    info.source = source;
    UpdateConcentrationCalculations(solutionRun);
}

// On false the three outputs keep what the caller put in them.
bool SpectrometerController::GetSolutionRunInfo(unsigned solutionRun, double& slope, double& intercept, int& source)
{
    const auto found = m_solutionRunInfos.find(solutionRun);
    if (found == m_solutionRunInfos.end())
        return false;
    slope = found->second.slope;
    intercept = found->second.intercept;
    source = found->second.source;
    return true;
}

// ---- formulas ----

bool SpectrometerController::IsAbsorbanceSolutionRun(unsigned solutionRun)
{
    int concRun = 0;
    int measType = 0;
    return GetRunMeasTypeAndConcRun(solutionRun, concRun, measType) && measType == Spectrometry::AbsorbanceSpectrum;
}

// A run without a spectrometry number of its own gives its plain run number negated: run 7 gives
// -7, which cannot be mistaken for a positive spectrometry number in a calculation's name.
int SpectrometerController::SpectrometryRunNumber(unsigned run) const
{
    int number = 0;
    return ReadRunInteger(Spectrometry::SpecRunNum, run, number) ? number : -static_cast<int>(run);
}

// Solves the solution's line for the concentration: reading = slope * concentration + intercept
// becomes (reading - intercept) / slope. With slope 2 and intercept 0.5, a reading of 1.5 gives
// (1.5 - 0.5) / 2 = 0.5. The reading stays a reference to the run's column, so the formula covers
// the run's data and not one fixed value.
QString SpectrometerController::BuildConcentrationFormula(double slope, double intercept, unsigned run,
                                                          bool absorbance) const
{
    const QString reference = RunDataReference(absorbance ? m_absorbanceId : m_intensityId, RunIdOfNumber(run));
    // A slope that its twelve decimals show as 0 would divide by zero.
    if (std::abs(slope) < kSlopeReadingAsZero)
        slope = kSmallestSlope;
    // The parentheses are needed because division binds tighter than subtraction. With an
    // intercept of 0 there is nothing to subtract, and the reference is divided directly.
    const QString dividend = intercept != 0.0
                                 ? QStringLiteral("(") + reference + QStringLiteral(" - ") + FormulaNumber(intercept) +
                                       QStringLiteral(")")
                                 : reference;
    return dividend + QStringLiteral(" / ") + FormulaNumber(slope);
}

// Sets how the column is named and shown, not what it calculates. Gives false, with nothing
// changed, when the id is null or the repository does not know the column.
bool SpectrometerController::ConfigureConcentrationMeasurement(const QUuid& euid, const QString& shortName,
                                                               const QString& unit)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* column = repository != nullptr && !euid.isNull() ? repository->GetDataSource(euid) : nullptr;
    if (column == nullptr)
        return false;
    column->SetShortName(shortName);
    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(ZNumberFormatter::kFixedDecimals);
    formatter.SetFixedDecimals(kConcentrationFixedDecimals);
    column->SetNumberFormatter(formatter);
    column->SetCustomGenericType(kConcentrationGenericType, unit, 0);
    return true;
}

// Builds the formula from the solution's present line, stores it as a new workbook expression and
// enters the resulting column under the run. The null id means that no column was made; no entry
// is written then.
QUuid SpectrometerController::CreateConcentrationCalculation(unsigned solutionRun, unsigned run)
{
    // The index operator adds a record if the solution has none. A later SetSolutionRunInfo then
    // finds that record and takes the path that also rebuilds the formulas, so a run recorded
    // before its line is known still gets the line.
    SolutionRunInfo& info = m_solutionRunInfos[solutionRun];
    const bool absorbance = IsAbsorbanceSolutionRun(solutionRun);
    const WorkbookCalculator calculator;
    if (!calculator.IsReady())
        return QUuid();
    // Spectrometry number 3 for the solution and 5 for the run give ConcCalcForSoln3Run5.
    // UpdateConcentrationCalculations does not build this name again but takes the column's long
    // name.
    const QString name =
        QStringLiteral("ConcCalcForSoln%1Run%2").arg(SpectrometryRunNumber(solutionRun)).arg(SpectrometryRunNumber(run));
    const QString text =
        name + QStringLiteral("=") + BuildConcentrationFormula(info.slope, info.intercept, run, absorbance);
    // Row -1 and the null id ask for a new row. The update path passes the existing row and id
    // instead.
    const int row = calculator.Store(text, -1, QUuid(), nullptr);
    const ZCalcParserLib::ICalculationExpressionAccess* stored =
        row >= 0 ? calculator.scope->GetExpressionAccess(row) : nullptr;
    if (stored == nullptr)
        return QUuid();
    // The expression's target is the column that receives the calculated values. Its id, not the
    // row, is what the entries keep, and the row is looked up again from it when the formula
    // changes.
    const QUuid result = stored->GetTargetEUID();
    ConfigureConcentrationMeasurement(result, kConcentrationShortName, GetConcentrationUnitText(true));
    // Rebuilding, lookup and deletion of the calculation all go through this entry.
    info.entries[run] = result;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (ZData::IDataMeasurement* measurement = repository ? repository->GetSourceWithDataSets(result) : nullptr) {
        // The run's own name, which its recording drew from the run's kind.
        QString runName;
        ZData::IDataInfo* current = measurement->GetDataSet(measurement->GetCurrentDataSetID());
        if (current != nullptr && ReadRunName(run, runName))
            current->SetName(runName);
        // Sent only when the column can be reached as a measurement, and after the entry is
        // written and the data set named, so that a page answering the event finds both in place.
        SendPageEvent(kConcCalcAddedEvent, FormatEventBody("concMeasID:'%1',runNumber:%2",
                                                           {HandlerParams::EuidText(result), static_cast<long long>(run)}));
    }
    return result;
}

// Rewrites the formula of each entry in its existing row and under its existing id, so tokens and
// entries that refer to the column stay valid while the line changes.
void SpectrometerController::UpdateConcentrationCalculations(unsigned solutionRun)
{
    const auto found = m_solutionRunInfos.find(solutionRun);
    const WorkbookCalculator calculator;
    if (found == m_solutionRunInfos.end() || !calculator.IsReady())
        return;
    // One transaction info is shared by all the formulas of this update, and the unique_ptr frees
    // it on every way out.
    const std::unique_ptr<ZCalcParserLib::ICalculationTransactionInfo> transaction(
        calculator.manager->CreateTransactionInfo(0));
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (transaction == nullptr || repository == nullptr)
        return;
    const bool absorbance = IsAbsorbanceSolutionRun(solutionRun);
    // The loop runs over a copy, so a change to m_solutionRunInfos while formulas are being stored
    // cannot invalidate the iteration.
    const SolutionRunInfo info = found->second;
    for (const auto& [run, euid] : info.entries) {
        ZData::IDataSource* source = repository->GetDataSource(euid);
        const int row = calculator.scope->FindRowByEuid(euid);
        // An entry whose column is gone, is no calculation or has no row in the workbook scope is
        // skipped, and the other runs are still updated.
        if (dynamic_cast<ZData::ICalculationMeasurement*>(source) == nullptr || row < 0)
            continue;
        const QString text = source->GetLongName() + QStringLiteral("=") +
                             BuildConcentrationFormula(info.slope, info.intercept, run, absorbance);
        // Store gives -1 for a formula that does not parse, which never equals the row tested
        // above. That run then keeps its former formula and the loop goes on.
        if (calculator.Store(text, row, euid, transaction.get()) != row)
            qWarning("SpectrometerController::UpdateConcentrationCalculations: the new formula of run %u was refused",
                     run);
    }
}

// ---- lookups ----

bool SpectrometerController::GetSolutionRunEntries(unsigned solutionRun, std::vector<int>& runs,
                                                   QList<QUuid>& calculationIds)
{
    const auto found = m_solutionRunInfos.find(solutionRun);
    if (found == m_solutionRunInfos.end())
        return false;
    // A known solution without entries gives true but leaves both lists as they came in, so a
    // caller that reuses its lists has to clear them itself. GetSolutionRunRunIds gives false in
    // the same case.
    if (found->second.entries.empty())
        return true;
    runs.clear();
    calculationIds.clear();
    // The entries are a std::map, so the runs come out in ascending order. Both lists are filled
    // in step: index i of one belongs to index i of the other.
    for (const auto& [run, euid] : found->second.entries) {
        runs.push_back(static_cast<int>(run));
        calculationIds.append(euid);
    }
    return true;
}

bool SpectrometerController::GetSolutionRunRunIds(unsigned solutionRun, std::vector<int>& runs, QList<QUuid>& runIds)
{
    const auto found = m_solutionRunInfos.find(solutionRun);
    if (found == m_solutionRunInfos.end() || found->second.entries.empty())
        return false;
    runs.clear();
    runIds.clear();
    for (const auto& entry : found->second.entries) {
        runs.push_back(static_cast<int>(entry.first));
        // A run number without an id still adds a null id, which keeps the two lists equally long.
        runIds.append(RunIdOfNumber(entry.first));
    }
    return true;
}

QUuid SpectrometerController::CalculationOfRun(unsigned solutionRun, unsigned run) const
{
    const auto found = m_solutionRunInfos.find(solutionRun);
    if (found == m_solutionRunInfos.end())
        return QUuid();
    const auto entry = found->second.entries.find(run);
    return entry == found->second.entries.end() ? QUuid() : entry->second;
}

bool SpectrometerController::GetConcentrationCalcToken(unsigned solutionRun, unsigned run, ZDataToken& token)
{
    const ZData::IDataInfo* dataSet = GetConcentrationDataSet(solutionRun, run);
    if (dataSet == nullptr)
        return false;
    token = dataSet->GetDataToken();
    return true;
}

// The reverse of CalculationOfRun: the entries are keyed by run, so a column can only be found by
// walking through every solution. True says that the entry was found; runId can still be null if
// the number no longer resolves.
bool SpectrometerController::FindConcentrationCalcRun(const QUuid& calculation, unsigned& run, QUuid& runId)
{
    for (const auto& solution : m_solutionRunInfos) {
        for (const auto& [entryRun, euid] : solution.second.entries) {
            if (euid == calculation) {
                run = entryRun;
                runId = RunIdOfNumber(entryRun);
                return true;
            }
        }
    }
    return false;
}

bool SpectrometerController::FindSolutionRunOfRun(unsigned run, unsigned& solutionRun) const
{
    for (const auto& [solution, info] : m_solutionRunInfos) {
        if (info.entries.count(run) != 0) {
            solutionRun = solution;
            return true;
        }
    }
    return false;
}

// ---- deleted runs ----

ZData::IDataInfo* SpectrometerController::FindDeletedRunDataSet(const QUuid& dataSet) const
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The data set is looked up in the spectrum column of the tab now shown, so an id from the
    // other tab's column is not expected to be found here.
    const QUuid& column = m_currentTab != Spectrometry::AbsorbanceTab ? m_intensitySpectrumId : m_absorbanceSpectrumId;
    ZData::IDataMeasurement* measurement =
        repository != nullptr && !column.isNull() ? repository->GetSourceWithDataSets(column) : nullptr;
    return measurement != nullptr && !dataSet.isNull() ? measurement->GetDataSet(dataSet) : nullptr;
}

// First half of deleting a solution run: its line and entries leave the live map and a record of
// what hangs on it is set aside. Columns and dependent runs stay until ForgetDeletedSolutionRun
// takes up that record.
bool SpectrometerController::DeleteSpectrumRun(const QUuid& dataSet)
{
    const ZData::IDataInfo* found = FindDeletedRunDataSet(dataSet);
    // For these data sets the group number is the run number, and run numbers start above 0. The
    // test also keeps a negative number from turning into a huge unsigned one.
    if (found == nullptr || found->GetDataGroupNumber() <= 0)
        return false;
    const auto solutionRun = static_cast<unsigned>(found->GetDataGroupNumber());
    Spectrometry::DeletedSolutionRun record;
    int measType = 0;
    GetRunMeasTypeAndConcRun(solutionRun, record.concRun, measType);
    GetRunConcGroup(solutionRun, record.concGroup);
    QList<QUuid> runIds;
    // A true result proves that the solution has a record and entries, so neither at() below can
    // throw. The run ids are not needed here; only the numbers go into the record.
    if (GetSolutionRunRunIds(solutionRun, record.runs, runIds)) {
        const SolutionRunInfo& info = m_solutionRunInfos.at(solutionRun);
        for (const int run : record.runs)
            record.calculations.append(info.entries.at(static_cast<unsigned>(run)));
    }
    // The record has to be complete before the erase, which destroys the entries it was copied
    // from. After it, FindSolutionRunOfRun no longer finds these runs.
    m_deletedSolutionRuns[solutionRun] = record;
    m_solutionRunInfos.erase(solutionRun);
    return true;
}

// Removes one standard run from its solution together with its calculated column. The run itself
// is not deleted here, and the line and the other runs of the solution stay.
bool SpectrometerController::DeleteConcentrationRun(const QUuid& dataSet)
{
    const ZData::IDataInfo* found = FindDeletedRunDataSet(dataSet);
    if (found == nullptr || found->GetDataGroupNumber() <= 0)
        return false;
    const auto run = static_cast<unsigned>(found->GetDataGroupNumber());
    // The time page deletes from the solution it analyses; any other place
    // from the solution that holds the run.
    unsigned solutionRun = GetSelectedSolutionRunForTab(m_currentTab);
    const auto selected = m_solutionRunInfos.find(solutionRun);
    const bool fromSelected = m_currentPage == Spectrometry::TimePage && selected != m_solutionRunInfos.end() &&
                              selected->second.entries.count(run) != 0;
    // A run that no solution holds has no calculation to remove, which counts as success.
    // FindSolutionRunOfRun overwrites solutionRun, so below it names the solution that really has
    // the entry.
    if (!fromSelected && !FindSolutionRunOfRun(run, solutionRun))
        return true;
    std::map<unsigned, QUuid>& entries = m_solutionRunInfos[solutionRun].entries;
    const QUuid calculation = entries[run];
    // The id is copied out first because the erase destroys it. The entry goes before the column,
    // so the map does not name a column that is being deleted.
    entries.erase(run);
    DeleteCalculationColumn(calculation);
    return true;
}

// Does the same as DeleteConcentrationRun for a solution and run already known. StopRecording
// calls it when a continued run ended without data.
void SpectrometerController::ForgetContinuedRunEntry(unsigned run, unsigned solutionRun)
{
    const auto info = m_solutionRunInfos.find(solutionRun);
    if (info == m_solutionRunInfos.end())
        return;
    const auto entry = info->second.entries.find(run);
    if (entry == info->second.entries.end())
        return;
    const QUuid calculation = entry->second;
    info->second.entries.erase(entry);
    DeleteCalculationColumn(calculation);
}

void SpectrometerController::DeleteUserEnteredGroup(const QUuid& column, unsigned group)
{
    ZData::IUserEnteredDataMeasurement* entered = FindUserEnteredColumn(column);
    // A dynamic_cast of a null pointer gives null, so an unknown column needs no test of its own.
    // A data set found below in turn proves that entered is not null.
    auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(entered);
    ZData::IDataInfo* dataSet =
        measurement != nullptr
            ? measurement->FindDataSetByGroup(ZUserEnteredDataMeasurement::FreeGroupType, static_cast<int>(group))
            : nullptr;
    if (dataSet != nullptr)
        entered->DeleteUserDataSet(dataSet->GetDataSetID(), false);
}

bool SpectrometerController::ForgetDeletedSolutionRun(unsigned solutionRun)
{
    const auto found = m_deletedSolutionRuns.find(solutionRun);
    if (found == m_deletedSolutionRuns.end())
        return false;
    // The record is copied and taken out of the map before anything is deleted. If deleting a run
    // leads back here through OnRunDataSetChanged, the same solution is not found a second time.
    const Spectrometry::DeletedSolutionRun record = found->second;
    m_deletedSolutionRuns.erase(found);
    // Zero stands for no group, and likewise for no concentration run below. Standards and
    // unknowns share one group number, so the same number clears both columns.
    if (record.concGroup != 0) {
        DeleteUserEnteredGroup(m_concentrationId, static_cast<unsigned>(record.concGroup));
        DeleteUserEnteredGroup(m_unknownConcentrationId, static_cast<unsigned>(record.concGroup));
    }
    if (record.concRun != 0)
        DeleteRunFinally(record.concRun);
    // The calculated columns go before the runs, because their formulas refer to the data of those
    // runs.
    for (const QUuid& calculation : record.calculations)
        DeleteCalculationColumn(calculation);
    for (const int run : record.runs)
        DeleteRunFinally(run);
    return true;
}

void SpectrometerController::OnRunDataSetChanged(ZData::IDataMeasurement*, ZData::IDataInfo* dataSet, int kind)
{
    if (dataSet == nullptr || (kind != 1 && kind != 2))
        return;
    // Kind 2 completes a deletion that DeleteSpectrumRun began. Runs without a record there just
    // give false, so any group number above 0 can be passed on. Both kinds mark the analysis as
    // modified.
    if (kind == 2 && dataSet->GetDataGroupNumber() > 0)
        ForgetDeletedSolutionRun(static_cast<unsigned>(dataSet->GetDataGroupNumber()));
    m_modified = true;
}

// ---- the columns ----

int SpectrometerController::GetMeasurementTypeOfSource(const QUuid& euid) const
{
    using namespace Spectrometry;
    // Has to come first: a column id that is still unset is null too, and a null euid would
    // otherwise match it and be reported as that column's type.
    if (euid.isNull())
        return AbsorbanceSpectrum;
    if (euid == m_intensitySpectrumId)
        return IntensitySpectrum;
    if (euid == m_absorbanceSpectrumId)
        return AbsorbanceSpectrum;
    if (euid == m_transmittanceSpectrumId)
        return TransmittanceSpectrum;
    if (euid == m_intensityId || euid == m_unknownIntensityId)
        return IntensityAtWavelength;
    if (euid == m_absorbanceId || euid == m_unknownAbsorbanceId)
        return AbsorbanceAtWavelength;
    if (euid == m_transmittanceId || euid == m_unknownTransmittanceId)
        return TransmittanceAtWavelength;
    // A column that is none of the controller's own gets the same answer as a null id.
    return AbsorbanceSpectrum;
}

bool SpectrometerController::SetConcentrationUnitName(const QString& unit)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || m_concentrationId.isNull() || m_unknownConcentrationId.isNull())
        return false;
    ZData::IDataSource* standards = repository->GetDataSource(m_concentrationId);
    ZData::IDataSource* unknowns = repository->GetDataSource(m_unknownConcentrationId);
    // Both columns must be there before either is changed, so standards and unknowns cannot end up
    // with different units through this call.
    if (standards == nullptr || unknowns == nullptr)
        return false;
    standards->SetCustomUnitString(unit, 0);
    unknowns->SetCustomUnitString(unit, 0);
    return true;
}
