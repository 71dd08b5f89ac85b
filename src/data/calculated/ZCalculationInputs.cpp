/*
 * Works out what a calculated column reads and which output data sets it can produce.
 * AnalyzeInputs sorts the expression's dependencies into constants, parameters, columns and
 * outside sources, picks a master dependency and settles the independent variable, leaving its
 * findings in m_inputs and m_dependencies. PlanDataSets and FindOutputDataSetForInput rely on
 * those findings, so analysis has to come first. Where input and output data sets do not share an
 * id, the Pair methods record the match in m_inputs.inputDataSets. GatherFixedInputValues later
 * reads the inputs that have no bundle slot.
 */
#include "data/calculated/ZCalculationMeasurement.h"

#include "data/calculated/CalculationInputLookup.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/calculated/CalculationInputAssociations.h"
#include "data/calculated/CalculationServicesSourceProvider.h"
#include "data/calculated/ICalculationSourceProvider.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/ZDataAssociation.h"
#include "data/measurements/single/ISingleValueDataSource.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZUnitConverter.h"

#include <algorithm>

namespace {

using namespace CalculationInputLookup;

// Raw pointer shared by all columns and not deleted here, so whoever sets it must keep the
// provider alive while it is set.
ICalculationSourceProvider* g_sourceProvider = nullptr;

// Bundle alignment by time.
constexpr int InputsAlignByTime = 3;
// An input's data-set filter bit that makes a parameter input a bundle input.
constexpr int ParameterAsBundleInput = 0x10000;

// Turns the out-parameter call into a return value, so that callers can loop over the result or
// take its size directly.
QList<ZData::IDataInfo*> DataSetsOf(ZData::IDataMeasurement& measurement, int filter)
{
    QList<ZData::IDataInfo*> dataSets;
    measurement.GetDataSetsOfGroupType(dataSets, filter);
    return dataSets;
}

// Can give null, so callers test the result and then plan, list or read nothing.
ZData::IDataParameterControl* ParameterControl()
{
    return ZData::IRepository::GetDataParameterManager();
}

}  // namespace

// Tallies for a single pass of AnalyzeInputs. The helpers add to them one dependency at a time,
// and the totals decide the column's kind after the loop. The two time flags start true and are
// cleared by the first input that contradicts them.
struct ZCalculationMeasurement::InputCounts {
    // Set by the first run-tracking input, so that later run-tracking inputs do not take the
    // master role from it.
    bool runMasterFound = false;
    bool allTimeIndexed = true;
    bool allTimeSourced = true;
    int parameterFixed = 0;
    int trialParameterFixed = 0;
    int singleValues = 0;
    // Counts inputs that do not track runs, name no data set and offer two or more. userEntered
    // counts the subset of these that rests on user-entered data, so the two being equal means no
    // other kind of multi-set input exists.
    int multiDataSet = 0;
    int userEntered = 0;
    int masterCandidates = 0;
};

// Passing null brings back the fallback through the repository's services.
void ZCalculationMeasurement::SetSourceProvider(ICalculationSourceProvider* provider)
{
    g_sourceProvider = provider;
}

// Can return null when no provider is set and no services are registered, so callers must test the
// result.
ICalculationSourceProvider* ZCalculationMeasurement::GetSourceProvider()
{
    if (g_sourceProvider != nullptr)
        return g_sourceProvider;
    // Otherwise the calculator answers through the repository, once it has
    // registered its services there.
    static CalculationServicesSourceProvider throughServices;
    // The services are looked up on each call rather than once, so a column that asks too early
    // gets null and a later call can still succeed.
    return CalculationServicesSourceProvider::CurrentServices() != nullptr ? &throughServices : nullptr;
}

bool ZCalculationMeasurement::IsIgnoredGroupType(int groupType)
{
    return groupType == ZDataMeasurement::CrossRunGroupType || groupType == ZDataMeasurement::CrossRunGroupType + 1;
}

// Gives a null id when there is no repository.
QUuid ZCalculationMeasurement::MasterTimeId() const
{
    ZData::IRepository* repository = Repository();
    return repository != nullptr ? repository->GetMasterTimeToken().GetEUID() : QUuid();
}

bool ZCalculationMeasurement::IsTimeColumn(const QUuid& sourceId) const
{
    // Without the null test, a null source id would match the null id that MasterTimeId returns
    // when there is no repository.
    return !sourceId.isNull() && sourceId == MasterTimeId();
}

// ---- Analysis ----

void ZCalculationMeasurement::AnalyzeInputs()
{
    // The reset comes before the early returns, so a column without expression or dependencies
    // ends with these defaults. The associations and raisedUseCounts are not emptied here and the
    // analysis appends to them, so DestroyAssociations and ReleaseUseCounts belong before a
    // repeated analysis.
    m_liveSensorCalculation = false;
    m_inputInError = false;
    m_rowIndexed = false;
    m_dataSetsTrackRuns = false;
    m_inputs.usesLiveSensors = false;
    m_inputs.parameterInputsOnly = false;
    m_inputs.runUserEnteredInput = false;
    m_inputs.userEnteredInputsOnly = false;
    m_inputs.mixedUserEnteredInputs = false;
    m_inputs.runTrackingInputCount = 0;
    m_inputs.associationCount = 0;
    m_inputs.inputCount = 0;
    // Here -1 means not chosen yet. The helpers test for it to decide whether an input may become
    // the provisional master.
    m_inputs.masterDependency = -1;
    m_inputs.independentInput = -1;
    m_inputs.independentDependency = -1;
    m_alignmentMode = 1;
    m_measurementIndVarType = RowIndexIndependent;
    m_inputIndVarType = RowIndexIndependent;
    m_inputs.dependencyDataSets.clear();
    m_inputs.singleValueInputs.clear();
    m_inputs.lastInputDataSets.clear();

    // m_dependencies is left as it was in this case, because it is cleared only once there is an
    // expression to refill it.
    if (m_expression == nullptr)
        return;
    m_dependencies.clear();
    m_expression->GetDependencies(m_dependencies);
    if (m_dependencies.empty())
        return;

    InputCounts counts;
    m_rowIndexed = m_expression->UsesTM();
    if (m_expression->ReferencesSensorData()) {
        m_inputs.usesLiveSensors = true;
        for (const CalcInput& input : m_dependencies) {
            ZData::IDataSource* source = InputSource(input);
            if (source != nullptr && source->GetDataSourceType() == ZDataSourceType::SensorMeasurement) {
                // Each raise is noted with its source id, so ReleaseUseCounts can undo exactly
                // these. A sensor that appears twice among the dependencies is raised twice and
                // listed twice.
                source->IncrementUseCount();
                m_inputs.raisedUseCounts.append(input.sourceId);
            }
        }
    }

    // Each pass adds one entry to singleValueInputs and, in whichever branch is taken, one to
    // dependencyDataSets. Later code indexes both lists by dependency number, so a new branch must
    // keep that up.
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        ZData::IDataSource* source = InputSource(m_dependencies[i]);
        ZData::IDataMeasurement* measurement = MeasurementOf(m_dependencies[i].sourceId);
        m_inputs.singleValueInputs.append(false);
        if (measurement == nullptr && dynamic_cast<ZData::ISingleValueDataSource*>(source) != nullptr) {
            // A constant is read once per computation and pairs with nothing.
            m_inputs.singleValueInputs.last() = true;
            // Marks the input as one that GatherFixedInputValues reads, since it takes no slot in
            // the bundle.
            m_dependencies[i].inputIndex = NotABundleInput;
            m_inputs.dependencyDataSets.append(QUuid());
            counts.allTimeIndexed = false;
            ++counts.singleValues;
        } else if (measurement == nullptr) {
            // Reached when the id leads neither to a measurement nor to a single value, so the
            // provider has to describe the source.
            AnalyzeExternalInput(i, counts);
        } else if (measurement->DependsOnParameters() &&
                   (GetInputDataSetFilter(*measurement) & ParameterAsBundleInput) == 0) {
            // A parameter whose filter carries the ParameterAsBundleInput bit does not come here
            // but is handled like a normal column below.
            AnalyzeParameterInput(i, *measurement, counts);
        } else {
            AnalyzeMeasurementInput(i, *measurement, counts);
        }
    }

    m_inputs.associationCount = static_cast<int>(m_inputs.associations.size());
    // No input qualified, for instance because each reads one fixed data set. Index 0 is valid
    // here since the dependency list is not empty.
    if (m_inputs.masterDependency == -1)
        m_inputs.masterDependency = 0;
    // Two user-entered inputs with several data sets each give userEntered 2 and multiDataSet 2,
    // so the flag is set. Adding an ordinary column with two data sets makes it 2 against 3 and
    // the flag stays false, as it does once an input tracks runs.
    m_inputs.userEnteredInputsOnly = m_inputs.runTrackingInputCount == 0 &&
                                     counts.userEntered == counts.multiDataSet && counts.multiDataSet > 0;

    const int dependencyCount = static_cast<int>(m_dependencies.size());
    // True when the column reads parameters and constants alone: two parameters and one constant
    // give 2 + 1 == 3. With no bundle input to follow, the parameters themselves must decide which
    // data sets exist.
    if (counts.parameterFixed > 0 && counts.parameterFixed + counts.singleValues == dependencyCount) {
        m_inputs.runTrackingInputCount = counts.parameterFixed;
        const bool trialColumn = IsTrialParameterType(GetDataSourceType());
        // Trial parameters feeding a trial column stay per trial. In the other cases the output
        // goes by runs, so BindTrialIdentifier has to find a dependency that can act as master.
        if (counts.trialParameterFixed == counts.parameterFixed && trialColumn) {
            m_inputs.parameterInputsOnly = true;
        } else {
            m_dataSetsTrackRuns = true;
            BindTrialIdentifier();
        }
        m_measurementIndVarType = RowIndexIndependent;
        counts.allTimeSourced = false;
    } else {
        // With a multi-set input that is not user-entered, neither branch applies and
        // m_dataSetsTrackRuns stays false, even if another input tracks runs. The plan then comes
        // from the master input's data sets.
        if (counts.multiDataSet == 0) {
            m_dataSetsTrackRuns = m_inputs.runTrackingInputCount > 0;
        } else if (counts.userEntered == counts.multiDataSet) {
            m_dataSetsTrackRuns = m_inputs.runTrackingInputCount > 0;
            // Run-tracking inputs together with user-entered sets share no ids, so PlanDataSets
            // must match them by group number through PlanMixedPairing.
            m_inputs.mixedUserEnteredInputs = m_dataSetsTrackRuns;
        }
        if (counts.allTimeIndexed) {
            // Has to wait until the loop is over, because a newly added time input takes the
            // bundle slot after the last one handed out.
            BindMasterTime();
        } else {
            m_measurementIndVarType = RowIndexIndependent;
        }
    }

    m_liveSensorCalculation = m_inputs.usesLiveSensors;
    m_inputIndVarType = counts.allTimeSourced ? TimeIndependent : RowIndexIndependent;
    // Must follow the loop and the binding step, since both can change m_dependencies or the slots
    // stored in it.
    m_expression->SetDependencyInputIndices(m_dependencies);
}

// Classifies an input known only through the source provider. If there is no provider or it does
// not know the id, the input still gets a bundle slot and can become the provisional master, but
// adds nothing to the counts.
void ZCalculationMeasurement::AnalyzeExternalInput(std::size_t index, InputCounts& counts)
{
    CalcInput& input = m_dependencies[index];
    int type = 0;
    int dataSetCount = 0;
    bool followsRuns = false;
    const ICalculationSourceProvider* provider = GetSourceProvider();
    const bool answered =
        provider != nullptr && provider->GetExternalSourceInfo(input.sourceId, type, dataSetCount, followsRuns);
    const int self = static_cast<int>(index);
    // An input that names its data set reads the same one for each output, so it has no say in how
    // many outputs there are.
    if (answered && input.dataSetId.isNull()) {
        if (followsRuns) {
            ++m_inputs.runTrackingInputCount;
            if (!counts.runMasterFound) {
                counts.runMasterFound = true;
                m_inputs.masterDependency = self;
                ++counts.masterCandidates;
            }
        } else if (dataSetCount > 1) {
            ++counts.multiDataSet;
            // Takes the master role even from an earlier run-tracking input, because this input's
            // own data sets are to drive the plan.
            m_inputs.masterDependency = self;
            ++counts.masterCandidates;
            if (type == ZDataSourceType::UserEnteredData)
                ++counts.userEntered;
        }
    }
    // A source known to have exactly one data set is a poor guide to the outputs and is passed
    // over here. AnalyzeInputs may still fall back to it if nothing else qualifies.
    if (m_inputs.masterDependency == -1 && !(answered && dataSetCount == 1))
        m_inputs.masterDependency = self;
    m_inputs.dependencyDataSets.append(QUuid());
    input.inputIndex = m_inputs.inputCount++;
}

// A parameter contributes one value per output instead of a row series, so it gets an association
// but no bundle slot. GatherFixedInputValues supplies its value later.
void ZCalculationMeasurement::AnalyzeParameterInput(std::size_t index, ZData::IDataMeasurement& input,
                                                    InputCounts& counts)
{
    CalcInput& dependency = m_dependencies[index];
    AddAssociation(dependency.sourceId, dependency.dataSetId);
    dependency.inputIndex = NotABundleInput;
    m_inputs.dependencyDataSets.append(QUuid());
    ++counts.parameterFixed;
    const int type = input.GetDataSourceType();
    if (IsTrialParameterType(type))
        ++counts.trialParameterFixed;
    // In a trial parameter calculation, a trial data parameter can hold the master role until a
    // run-tracking or multi-set input replaces it.
    if (m_inputs.masterDependency == -1 && GetDataSourceType() == ZDataSourceType::TrialParameterCalculation &&
        type == ZDataSourceType::TrialDataParameter)
        m_inputs.masterDependency = static_cast<int>(index);
}

// Classifies a column by how its data sets vary: with the runs, over several sets of its own, or
// not at all. For a calculated input it relies on the flags of that column's own analysis, which
// should therefore be up to date.
void ZCalculationMeasurement::AnalyzeMeasurementInput(std::size_t index, ZData::IDataMeasurement& input,
                                                      InputCounts& counts)
{
    CalcInput& dependency = m_dependencies[index];
    const int self = static_cast<int>(index);
    const int type = input.GetDataSourceType();
    auto* calculated = dynamic_cast<ZCalculationMeasurement*>(&input);
    bool ignored = false;
    if (input.QueryErrorState(ignored))
        m_inputInError = true;

    QUuid fixed;
    if (dependency.dataSetId.isNull()) {
        if (input.TracksRuns()) {
            ++m_inputs.runTrackingInputCount;
            // The first run-tracking input replaces a provisional master chosen from an earlier
            // dependency.
            if (!counts.runMasterFound) {
                counts.runMasterFound = true;
                m_inputs.masterDependency = self;
                if (counts.userEntered == 0)
                    ++counts.masterCandidates;
            }
            // The flag is also taken over from a calculated input, so that user-entered run data
            // is still recognised through a chain of calculated columns.
            if (type == ZDataSourceType::UserEnteredData ||
                (calculated != nullptr && calculated->m_inputs.runUserEnteredInput))
                m_inputs.runUserEnteredInput = true;
        } else {
            const int filter = GetInputDataSetFilter(input);
            const QList<ZData::IDataInfo*> dataSets = DataSetsOf(input, filter);
            if (dataSets.size() >= 2) {
                ++counts.multiDataSet;
                bool tracks = false;
                // A calculated input counts as user-entered only if it does not track runs.
                // Otherwise its data sets would follow run ids and need no pairing by number.
                const bool userEntered =
                    type == ZDataSourceType::UserEnteredData ||
                    (calculated != nullptr && calculated->RestsOnUserEnteredData(true, true, tracks) && !tracks);
                if (userEntered)
                    ++counts.userEntered;
                // A user-entered input takes the master role only when it is vacant, while other
                // multi-set inputs take it over unconditionally.
                if (!userEntered || m_inputs.masterDependency == -1)
                    m_inputs.masterDependency = self;
            } else if (dataSets.size() == 1) {
                // A sole data set is fixed as the one to read for each output. If the other inputs
                // lead to five outputs, all five read this same set.
                fixed = dataSets.first()->GetDataSetID();
            }
        }
    }
    // An input with a sole data set is not made master, as it would limit the plan to one output.
    // A named data set leaves fixed null, so such an input may still fill a vacant role.
    if (m_inputs.masterDependency == -1 && fixed.isNull())
        m_inputs.masterDependency = self;
    m_inputs.dependencyDataSets.append(fixed);

    QUuid independentSource;
    if (input.GetIndependentVariableType() != TimeIndependent)
        counts.allTimeIndexed = false;
    // Asked only while allTimeIndexed still holds. Once an input has failed the first test,
    // allTimeSourced keeps the value it had.
    if (counts.allTimeIndexed && input.GetIndependentVariable(independentSource) != TimeIndependent)
        counts.allTimeSourced = false;
    if (!IsTimeColumn(dependency.sourceId))
        AddAssociation(dependency.sourceId, dependency.dataSetId);
    dependency.inputIndex = m_inputs.inputCount++;
}

// Gives a run-wise column built from parameters a master dependency: the first one that is neither
// a constant nor a trial parameter, or else an added trial identifier.
void ZCalculationMeasurement::BindTrialIdentifier()
{
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        ZData::IDataSource* source = InputSource(m_dependencies[i]);
        if (source != nullptr && !m_inputs.singleValueInputs[static_cast<int>(i)] &&
            !IsTrialParameterType(source->GetDataSourceType())) {
            m_inputs.masterDependency = static_cast<int>(i);
            return;
        }
    }
    // Trial parameters alone: the runs are told apart by their trial.
    CalcInput trial;
    trial.sourceId = TrialIDParameterID;
    m_dependencies.push_back(trial);
    // The index is taken after the push, so it names the new entry: two trial parameters at 0 and
    // 1 put the identifier at 2.
    const int index = static_cast<int>(m_dependencies.size()) - 1;
    m_inputs.masterDependency = index;
    m_expression->AddIndependentDependency(index, trial.sourceId, m_inputs.independentInput);
    // Both lists grow along with m_dependencies, which keeps their indices in step.
    m_inputs.dependencyDataSets.append(QUuid());
    m_inputs.singleValueInputs.append(false);
}

// Makes the master time the independent variable, using an existing dependency on it where there
// is one.
void ZCalculationMeasurement::BindMasterTime()
{
    const QUuid timeId = MasterTimeId();
    // Assumes time must be added and gives it the next free slot: inputs in slots 0 and 1 put time
    // in slot 2. The value is replaced below if time is already a dependency.
    m_inputs.independentInput = m_inputs.inputCount;
    int found = -1;
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        // A dependency on time in a named data set does not match, because it reads that one set
        // whichever output is computed.
        if (m_dependencies[i].sourceId == timeId && m_dependencies[i].dataSetId.isNull()) {
            found = static_cast<int>(i);
            break;
        }
    }
    if (found >= 0) {
        m_inputs.independentInput = m_dependencies[static_cast<std::size_t>(found)].inputIndex;
        if (m_dependencies[static_cast<std::size_t>(found)].independent != 0)
            m_inputs.independentDependency = found;
    } else {
        m_inputs.independentDependency = static_cast<int>(m_dependencies.size());
        // Only dependencyDataSets and the expression learn of the added time input. m_dependencies
        // is not extended, so loops over it do not reach this extra entry.
        m_inputs.dependencyDataSets.append(QUuid());
    }
    m_expression->AddIndependentDependency(found >= 0 ? found : static_cast<int>(m_dependencies.size()), timeId,
                                           m_inputs.independentInput);
    m_alignmentMode = InputsAlignByTime;
    m_measurementIndVarType = TimeIndependent;
}

// ---- Associations ----

void ZCalculationMeasurement::AddAssociation(const QUuid& sourceId, const QUuid& dataSetId)
{
    // Sources that are not measurements, such as those known only to the provider, get no
    // association.
    ZData::IDataMeasurement* source = MeasurementOf(sourceId);
    if (source == nullptr)
        return;
    // The owner is created with the first association and shared by the later ones.
    if (!m_associationOwner)
        m_associationOwner = std::make_unique<CalculationInputAssociations>(*this);
    auto association = std::make_unique<ZDataAssociation>(m_associationOwner.get());
    if (!dataSetId.isNull()) {
        association->SetDataSetID(dataSetId);
        ZData::IDataInfo* dataSet = source->GetDataSet(dataSetId);
        // For a data set that belongs to a run, the association also keeps the run's number, not
        // just the data set's id.
        if (dataSet != nullptr && dataSet->GetDataGroupType() == RunGroup)
            association->SetFollowedGroupNumber(dataSet->GetDataGroupNumber());
    }
    // The source is attached last, when the data set and group number to follow are already in
    // place.
    association->AttachDataSource(source);
    m_inputs.associations.push_back(std::move(association));
}

// Can be called while one of the associations is raising an event. Those removed during an event
// are parked in retiredAssociations, and this method frees them when it runs at depth 0.
void ZCalculationMeasurement::DestroyAssociations()
{
    while (!m_inputs.associations.empty()) {
        // An association that is raising an event must outlive it.
        if (m_inputs.associationEventDepth > 0)
            m_inputs.retiredAssociations.push_back(std::move(m_inputs.associations.back()));
        // After a move this drops an empty pointer; outside an event it destroys the association
        // itself.
        m_inputs.associations.pop_back();
    }
    m_inputs.associationCount = 0;
    if (m_inputs.associationEventDepth == 0)
        m_inputs.retiredAssociations.clear();
}

void ZCalculationMeasurement::ReleaseUseCounts()
{
    // Only what the analysis raised goes down again; a column that never
    // analysed its inputs leaves their counts alone.
    for (const QUuid& sourceId : std::as_const(m_inputs.raisedUseCounts)) {
        // InputSource takes a CalcInput, so a bare one is built around the id. A source that can
        // no longer be found is skipped.
        CalcInput input;
        input.sourceId = sourceId;
        if (ZData::IDataSource* source = InputSource(input))
            source->DecrementUseCount();
    }
    // Emptying the list makes a second call harmless: no count goes down twice.
    m_inputs.raisedUseCounts.clear();
}

// Compares addresses, so an association that was retired during an event gives -1 although the
// object still exists.
int ZCalculationMeasurement::AssociationIndex(const ZDataAssociation& association) const
{
    for (std::size_t i = 0; i < m_inputs.associations.size(); ++i) {
        if (m_inputs.associations[i].get() == &association)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- User-entered inputs ----

bool ZCalculationMeasurement::RestsOnUserEnteredData(bool countUnpaired, bool check, bool& tracks) const
{
    // Cleared first so that the early returns leave the caller a defined value. It becomes true
    // when a run-tracking input is found, and that can also happen when the answer is false.
    tracks = false;
    if (m_inputs.runUserEnteredInput || m_inputs.mixedUserEnteredInputs) {
        tracks = true;
        return true;
    }
    if (m_inputs.userEnteredInputsOnly)
        return true;
    // Without check the answer rests on the flags of the last analysis. With it, the inputs are
    // walked as they are now, going into calculated inputs as well.
    if (!check)
        return false;
    bool answer = false;
    for (const CalcInput& input : m_dependencies) {
        // An input tied to a named data set does not affect how outputs are paired.
        if (!input.dataSetId.isNull())
            continue;
        ZData::IDataMeasurement* source = MeasurementOf(input.sourceId);
        if (source == nullptr)
            continue;
        bool innerTracks = false;
        auto* calculated = dynamic_cast<const ZCalculationMeasurement*>(source);
        const bool userEntered = source->GetDataSourceType() == ZDataSourceType::UserEnteredData ||
                                 (calculated != nullptr && calculated != this &&
                                  calculated->RestsOnUserEnteredData(countUnpaired, check, innerTracks));
        // With countUnpaired false the walk can still report run tracking through tracks, but its
        // answer stays false.
        if (userEntered && countUnpaired)
            answer = true;
        if (source->TracksRuns()) {
            tracks = true;
            // One ordinary run-tracking input settles the matter, since the outputs then follow
            // its runs. The same holds below for an ordinary input with two or more data sets,
            // while one with a single set changes nothing.
            if (!userEntered)
                return false;
        } else if (!userEntered && source->GetDataSetCount(GetInputDataSetFilter(*source)) >= 2) {
            return false;
        }
    }
    return answer;
}

// ---- Planning ----

QUuid ZCalculationMeasurement::FixedInputDataSet(std::size_t index) const
{
    const CalcInput& input = m_dependencies[index];
    // A data set named in the expression wins over the sole one found by the analysis. A null
    // result means that the input follows the output or is a constant, and callers tell these
    // apart through singleValueInputs.
    return !input.dataSetId.isNull() ? input.dataSetId : m_inputs.dependencyDataSets.value(static_cast<int>(index));
}

// True when the data set to read depends on the output being computed: none is named, none was
// fixed by the analysis, and the input is not a constant. An index the analysis has not covered
// gives false.
bool ZCalculationMeasurement::FollowsOutput(std::size_t index) const
{
    const int i = static_cast<int>(index);
    return m_dependencies[index].dataSetId.isNull() && i < m_inputs.dependencyDataSets.size() &&
           m_inputs.dependencyDataSets[i].isNull() && !m_inputs.singleValueInputs.value(i, false);
}

// Leaves index untouched when it returns false, so the caller must give it a starting value.
bool ZCalculationMeasurement::FindFollowingDependency(std::size_t& index) const
{
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        if (FollowsOutput(i)) {
            index = i;
            return true;
        }
    }
    return false;
}

// Rebuilds the list of output data sets from the analysis results. The cases go from narrow to
// general: a single output, a single dependency, outputs per run, and finally outputs after the
// master input. keepSingle lets a lone existing data set keep its id.
void ZCalculationMeasurement::PlanDataSets(bool keepSingle)
{
    m_inputs.plannedDataSets.clear();
    if (m_dependencies.empty() || m_expression == nullptr)
        return;
    std::size_t first = 0;
    const bool follows = FindFollowingDependency(first);
    const bool namedMissing = m_expression->HasDataGroupReference() &&
                              std::any_of(m_dependencies.cbegin(), m_dependencies.cend(), [this](const CalcInput& in) {
                                  return !in.dataSetId.isNull() && NamedInputDataSet(in) == nullptr;
                              });
    // When no input varies with the output, or a named data set cannot be found, there is nothing
    // to multiply by and one output is planned.
    if (namedMissing || m_expression->AllReferencesSelectDataGroup() || !follows) {
        PlanSingleDataSet(keepSingle);
        return;
    }
    if (m_dependencies.size() == 1) {
        ZData::IDataMeasurement* input = MeasurementOf(m_dependencies[first].sourceId);
        // An input that is not a measurement has no data sets to list here, so the plan stays
        // empty.
        if (input != nullptr)
            PlanFromInputDataSets(*input, m_inputs.userEnteredInputsOnly && m_inputs.masterDependency == 0);
        return;
    }
    if (m_dataSetsTrackRuns) {
        int master = m_inputs.masterDependency;
        if (master < 0) {
            master = 0;
            // Without a chosen master, the first following input that tracks runs is used, or
            // dependency 0 if there is none.
            for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
                ZData::IDataMeasurement* source = MeasurementOf(m_dependencies[i].sourceId);
                if (FollowsOutput(i) && source != nullptr && source->TracksRuns()) {
                    master = static_cast<int>(i);
                    break;
                }
            }
        }
        if (m_inputs.mixedUserEnteredInputs) {
            PlanMixedPairing(master);
            return;
        }
        ZData::IDataMeasurement* masterInput = MeasurementOf(m_dependencies[static_cast<std::size_t>(master)].sourceId);
        for (const QUuid& id : CommonRunDataSetIds()) {
            ZData::IDataInfo* masterSet = masterInput != nullptr ? masterInput->GetDataSet(id) : nullptr;
            // The master need not hold this id: CommonRunDataSetIds lists run ids for trial
            // parameters too, whose own sets are trials. The plan then starts as a run, with the
            // number looked up in the column itself or its inputs.
            PlannedDataSet plan{id, RunGroup, GroupNumberOfDataSet(id)};
            if (masterSet != nullptr)
                plan = {id, masterSet->GetDataGroupType(), masterSet->GetDataGroupNumber()};
            if (!IsIgnoredGroupType(plan.groupType))
                m_inputs.plannedDataSets.append(plan);
        }
        return;
    }
    int master = m_inputs.masterDependency >= 0 ? m_inputs.masterDependency : static_cast<int>(first);
    ZData::IDataMeasurement* masterInput = MeasurementOf(m_dependencies[static_cast<std::size_t>(master)].sourceId);
    if (masterInput == nullptr)
        return;
    // A master input that goes by the run parameter list gives one output per trial instead of one
    // per data set.
    if (!m_inputs.userEnteredInputsOnly && UsesRunParameterList(*masterInput))
        PlanTrialDataSets();
    else
        PlanFromInputDataSets(*masterInput, m_inputs.userEnteredInputsOnly);
}

// Uses the trial's own id as the output id, so a trial column's data sets can be looked up
// directly by trial. Without parameter control the plan stays empty.
void ZCalculationMeasurement::PlanTrialDataSets()
{
    ZData::IDataParameterControl* parameters = ParameterControl();
    if (parameters == nullptr)
        return;
    for (int number : parameters->GetTrialNumbers()) {
        const QUuid trialId = parameters->GetTrialIDForTrialNumber(static_cast<uint>(number));
        if (!trialId.isNull())
            m_inputs.plannedDataSets.append({trialId, TrialGroup, number});
    }
}

void ZCalculationMeasurement::PlanSingleDataSet(bool keepSingle)
{
    QUuid id;
    const QMap<QUuid, ZDataSet*>& dataSets = DataSets();
    // With keepSingle, a lone existing data set is reused whatever its group. Otherwise the search
    // takes the first one in the single-output group, and a new id is made only if that fails, so
    // the result normally keeps its identity across plans.
    if (keepSingle && dataSets.size() == 1) {
        id = dataSets.firstKey();
    } else {
        for (auto it = dataSets.cbegin(); it != dataSets.cend() && id.isNull(); ++it) {
            if (it.value()->GetDataGroupType() == SingleOutputGroup)
                id = it.key();
        }
    }
    if (id.isNull())
        id = ZExperimentUIDManager::Instance().CreateUID();
    m_inputs.plannedDataSets.append({id, GetDataGroup(), 1});
}

// Plans one output per data set of the input, leaving out the cross-run groups. Normally the
// output takes over the input's id; with user-entered pairing it has an id of its own.
void ZCalculationMeasurement::PlanFromInputDataSets(ZData::IDataMeasurement& input, bool userEnteredPairing)
{
    for (ZData::IDataInfo* dataSet : DataSetsOf(input, GetInputDataSetFilter(input))) {
        const int groupType = dataSet->GetDataGroupType();
        const int groupNumber = dataSet->GetDataGroupNumber();
        if (IsIgnoredGroupType(groupType))
            continue;
        QUuid id = dataSet->GetDataSetID();
        if (userEnteredPairing) {
            id = PairInputDataSetsForNewOutput(groupType, groupNumber);
            // Some other input has no data set for this group yet, so the group gets no output.
            if (id.isNull())
                continue;
        }
        m_inputs.plannedDataSets.append({id, groupType, groupNumber});
    }
}

// Matches runs with user-entered data sets by number. The current user-entered sets have to be
// noted first, because PairInputDataSetsByGroup falls back on them for runs that have no set of
// their own number.
void ZCalculationMeasurement::PlanMixedPairing(int master)
{
    const auto masterIndex = static_cast<std::size_t>(master);
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        ZData::IDataMeasurement* source = MeasurementOf(m_dependencies[i].sourceId);
        if (i == masterIndex || !FollowsOutput(i) || source == nullptr || source->TracksRuns())
            continue;
        const QUuid current = source->GetCurrentDataSetID();
        // When there is no current data set, the one remembered earlier stays in place.
        if (!current.isNull())
            m_inputs.lastInputDataSets[m_dependencies[i].sourceId] = current;
    }
    ZData::IDataMeasurement* masterInput = MeasurementOf(m_dependencies[masterIndex].sourceId);
    if (masterInput == nullptr)
        return;
    for (const QUuid& id : CommonRunDataSetIds()) {
        ZData::IDataInfo* masterSet = masterInput->GetDataSet(id);
        if (masterSet == nullptr || IsIgnoredGroupType(masterSet->GetDataGroupType()))
            continue;
        // Run 3 looks for user-entered set 3 in each input that does not track runs. The output
        // keeps the run's id, and a run that cannot be paired is left out of the plan.
        if (PairInputDataSetsByGroup(id, UserEnteredGroup, masterSet->GetDataGroupNumber()))
            m_inputs.plannedDataSets.append({id, masterSet->GetDataGroupType(), masterSet->GetDataGroupNumber()});
    }
}

// Lists the ids an input offers in terms of runs, so that lists of different inputs can be
// compared. A trial parameter is expanded: if it holds trial 2 and that trial covers runs 4 and 5,
// the ids of runs 4 and 5 are returned.
QList<QUuid> ZCalculationMeasurement::RunDataSetIdsOf(const CalcInput& input) const
{
    QList<QUuid> ids;
    ZData::IDataMeasurement* source = MeasurementOf(input.sourceId);
    if (source == nullptr)
        return ids;
    if (!IsTrialParameterType(source->GetDataSourceType())) {
        for (ZData::IDataInfo* dataSet : DataSetsOf(*source, GetInputDataSetFilter(*source)))
            ids.append(dataSet->GetDataSetID());
        return ids;
    }
    ZData::IDataParameterControl* parameters = ParameterControl();
    if (parameters == nullptr)
        return ids;
    for (ZData::IDataInfo* trial : DataSetsOf(*source, GetInputDataSetFilter(*source))) {
        for (int run : parameters->GetRunNumbersForTrial(static_cast<uint>(trial->GetDataGroupNumber()))) {
            const QUuid runId = parameters->GetRunIDForRunNumber(static_cast<uint>(run));
            if (!runId.isNull())
                ids.append(runId);
        }
    }
    return ids;
}

// Intersects the run lists of the following inputs, keeping the order of the first: runs 1, 2, 3
// and runs 2, 3, 4 leave 2 and 3. The result is empty if no input goes by runs or trials.
QList<QUuid> ZCalculationMeasurement::CommonRunDataSetIds() const
{
    QList<QUuid> common;
    bool first = true;
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        const CalcInput& input = m_dependencies[i];
        ZData::IDataMeasurement* source = MeasurementOf(input.sourceId);
        if (!FollowsOutput(i))
            continue;
        // A following input that is not a measurement offers no list to compare, so no run can be
        // shown to be common.
        if (source == nullptr)
            return {};
        // Inputs that do not go by runs are passed over rather than intersected, as their ids
        // would match no run and empty the list.
        if (!source->TracksRuns() && !IsTrialParameterType(source->GetDataSourceType()))
            continue;
        const QList<QUuid> ids = RunDataSetIdsOf(input);
        if (first) {
            common = ids;
            first = false;
        } else {
            common.erase(std::remove_if(common.begin(), common.end(),
                                        [&ids](const QUuid& id) { return !ids.contains(id); }),
                         common.end());
        }
    }
    return common;
}

// ---- Pairing ----

QUuid ZCalculationMeasurement::PairInputDataSetsForNewOutput(int groupType, int groupNumber)
{
    // Filled in dependency order, with a null entry for a constant, so the stored list can later
    // be read by dependency index.
    QVector<QUuid> paired;
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        const CalcInput& input = m_dependencies[i];
        QUuid id = FixedInputDataSet(i);
        if (id.isNull() && !m_inputs.singleValueInputs.value(int(i), false)) {
            ZData::IDataMeasurement* source = MeasurementOf(input.sourceId);
            ZData::IDataInfo* found = source != nullptr ? source->FindDataSetByGroup(groupType, groupNumber) : nullptr;
            // One missing input is enough to give up. Nothing has been recorded yet, so an earlier
            // pairing is not disturbed.
            if (found == nullptr)
                return QUuid();
            id = found->GetDataSetID();
        }
        paired.append(id);
    }
    // An existing output with this number is reused, a run first and then one of the requested
    // group type. Only if neither exists is a new id made, which avoids a second output for the
    // same group.
    ZData::IDataInfo* own = FindDataSetByGroupDirect(RunGroup, groupNumber);
    if (own == nullptr)
        own = FindDataSetByGroupDirect(groupType, groupNumber);
    const QUuid outputId = own != nullptr ? own->GetDataSetID() : ZExperimentUIDManager::Instance().CreateUID();
    // Replaces an earlier pairing stored under the same output.
    m_inputs.inputDataSets[outputId] = paired;
    return outputId;
}

// Pairs the inputs for an output whose id is already known. Returns false and records nothing
// unless each dependency has been resolved.
bool ZCalculationMeasurement::PairInputDataSetsByGroup(const QUuid& outputId, int groupType, int groupNumber)
{
    QVector<QUuid> paired;
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        const CalcInput& input = m_dependencies[i];
        QUuid id = FixedInputDataSet(i);
        if (id.isNull() && !m_inputs.singleValueInputs.value(int(i), false)) {
            ZData::IDataMeasurement* source = MeasurementOf(input.sourceId);
            if (source == nullptr)
                return false;
            if (source->TracksRuns()) {
                // A run-tracking input shares its data set id with the output, so no search by
                // number is needed.
                id = outputId;
            } else if (ZData::IDataInfo* found = source->FindDataSetByGroup(groupType, groupNumber)) {
                id = found->GetDataSetID();
            } else if (m_inputs.lastInputDataSets.contains(input.sourceId)) {
                const QUuid last = m_inputs.lastInputDataSets.value(input.sourceId);
                ZData::IDataInfo* lastSet = source->GetDataSet(last);
                // The remembered set serves only if its number is not above the wanted one. For
                // group 3 a remembered set 2 is accepted, while set 4 is refused.
                if (lastSet == nullptr || lastSet->GetDataGroupNumber() > groupNumber)
                    return false;
                id = last;
            } else {
                return false;
            }
        }
        paired.append(id);
    }
    m_inputs.inputDataSets[outputId] = paired;
    return true;
}

// Tells which output a given input data set belongs to and whether the inputs are ready for it.
// False with missing at 0 means that nothing can be computed for this input; false with a positive
// count means that so many inputs are still awaited.
bool ZCalculationMeasurement::FindOutputDataSetForInput(const QUuid& inputId, int groupType, int groupNumber,
                                                        int& missing, QUuid& outputId)
{
    outputId = inputId;
    missing = 0;
    if (m_dependencies.empty() || m_expression == nullptr || !m_expression->IsValid(true))
        return false;
    if (m_expression->HasDataGroupReference()) {
        // If all references select a data group, the single output does not depend on inputId, so
        // once it exists there is nothing further to find.
        if (m_expression->AllReferencesSelectDataGroup() && !DataSets().isEmpty())
            return false;
        for (const CalcInput& input : m_dependencies) {
            if (!input.dataSetId.isNull() && NamedInputDataSet(input) == nullptr)
                return false;
        }
    }
    // Recorded pairings come first, because a paired output can have an id other than inputId. The
    // first pairing that contains the input decides the result.
    for (auto it = m_inputs.inputDataSets.cbegin(); it != m_inputs.inputDataSets.cend(); ++it) {
        if (!it.value().contains(inputId))
            continue;
        outputId = it.key();
        for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
            const QUuid listed = it.value().value(int(i));
            ZData::IDataMeasurement* source = MeasurementOf(m_dependencies[i].sourceId);
            // A null entry stands for an input without a paired set, such as a constant, and is
            // not counted as missing.
            if (!listed.isNull() && (source == nullptr || source->GetDataSet(listed) == nullptr))
                ++missing;
        }
        return missing == 0;
    }

    const bool userEntered = m_inputs.userEnteredInputsOnly || m_inputs.mixedUserEnteredInputs;
    const bool trialColumn = IsTrialParameterType(GetDataSourceType());
    bool runFound = false;
    bool allReady = true;
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        if (m_inputs.singleValueInputs.value(int(i), false))
            continue;
        const CalcInput& input = m_dependencies[i];
        ZData::IDataMeasurement* source = MeasurementOf(input.sourceId);
        const QUuid fixed = FixedInputDataSet(i);
        bool ready = false;
        if (source != nullptr) {
            // Tried in order: the fixed data set, one with the incoming id, a user-entered one of
            // the same number, and for mixed inputs the remembered earlier one. Only a match on
            // the incoming id sets runFound, which allows a pairing to be made below.
            if (!fixed.isNull()) {
                ready = source->GetDataSet(fixed) != nullptr;
            } else if (source->GetDataSet(inputId) != nullptr) {
                ready = true;
                runFound = true;
            } else if (userEntered && source->FindDataSetByGroup(UserEnteredGroup, groupNumber) != nullptr) {
                ready = true;
            } else if (m_inputs.mixedUserEnteredInputs && m_inputs.lastInputDataSets.contains(input.sourceId)) {
                ZData::IDataInfo* last = source->GetDataSet(m_inputs.lastInputDataSets.value(input.sourceId));
                ready = last != nullptr && last->GetDataGroupNumber() < groupNumber;
            }
        }
        if (ready)
            continue;
        // An absent trial parameter does not hold the output back, and in a trial column the same
        // goes for the other inputs.
        if ((source != nullptr && IsTrialParameterType(source->GetDataSourceType())) || trialColumn)
            continue;
        ++missing;
        allReady = false;
    }
    if (!allReady)
        return false;
    // Pairing works by number, so it is skipped for group 0 and when no input holds the incoming
    // id.
    if (runFound && groupNumber != 0) {
        if (m_inputs.mixedUserEnteredInputs && groupType == RunGroup) {
            // In the mixed case the output keeps the run's id and is added to the plan at once,
            // without waiting for PlanDataSets.
            if (PairInputDataSetsByGroup(inputId, UserEnteredGroup, groupNumber))
                m_inputs.plannedDataSets.append({inputId, RunGroup, groupNumber});
        } else if (m_inputs.userEnteredInputsOnly) {
            const QUuid paired = PairInputDataSetsForNewOutput(UserEnteredGroup, groupNumber);
            // If pairing gives no id, outputId stays equal to inputId.
            if (!paired.isNull())
                outputId = paired;
        }
    }
    return true;
}

// Looks in the column itself first and then in its inputs; 0 means not found. The dependency
// argument is written only when an input supplied the answer, so callers should preset it.
int ZCalculationMeasurement::GroupNumberOfDataSet(const QUuid& dataSetId, int* dependency) const
{
    if (ZDataSet* own = GetDataSetByID(dataSetId))
        return own->GetDataGroupNumber();
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        ZData::IDataMeasurement* source = MeasurementOf(m_dependencies[i].sourceId);
        ZData::IDataInfo* dataSet = source != nullptr ? source->GetDataSet(dataSetId) : nullptr;
        if (dataSet != nullptr) {
            if (dependency != nullptr)
                *dependency = static_cast<int>(i);
            return dataSet->GetDataGroupNumber();
        }
    }
    return 0;
}

// Finds the independent variable for one output. The first bundle input outside the time columns
// that is not indexed by time decides it straight away.
int ZCalculationMeasurement::IndVarKindOf(const QUuid& dataSetId, bool hasBundle) const
{
    if (GetDataGroup() == RangeGroup)
        return m_inputIndVarType;
    if (!hasBundle)
        return TimeIndependent;
    bool sawSource = false;
    bool allTimeColumnsOther = true;
    for (std::size_t i = 0; i < m_dependencies.size(); ++i) {
        const CalcInput& input = m_dependencies[i];
        ZData::IDataMeasurement* source = MeasurementOf(input.sourceId);
        // Constants and parameters have no bundle slot and no rows, so they cannot influence the
        // kind.
        if (input.inputIndex < 0 || source == nullptr)
            continue;
        QUuid read = FixedInputDataSet(i);
        if (read.isNull())
            read = dataSetId;
        QUuid independentSource;
        const int kind = source->GetDataSetIndependentVariable(read, independentSource);
        sawSource = true;
        const bool timeColumn = source->GetDataSourceType() == ZDataSourceType::Time;
        if (kind != TimeIndependent && !timeColumn)
            return kind;
        if (!timeColumn || kind == TimeIndependent)
            allTimeColumnsOther = false;
    }
    // Row index is left only when the inputs seen were all time columns not indexed by time
    // themselves. One such column alone gives row index, and adding a time-indexed sensor column
    // turns the answer back to time.
    return sawSource && allTimeColumnsOther ? RowIndexIndependent : TimeIndependent;
}

// ---- Fixed inputs ----

QVector<ZDataValue> ZCalculationMeasurement::GatherFixedInputValues(const QUuid& dataSetId) const
{
    // One entry per dependency, so values are found by dependency index. Bundle inputs and failed
    // reads keep a default value.
    QVector<ZDataValue> values(static_cast<int>(m_dependencies.size()));
    for (int i = 0; i < values.size(); ++i) {
        const CalcInput& input = m_dependencies[static_cast<std::size_t>(i)];
        if (input.inputIndex != NotABundleInput)
            continue;
        if (auto* single = dynamic_cast<ZData::ISingleValueDataSource*>(InputSource(input))) {
            ZDataValue value;
            // A negative unit means that none was asked for. Otherwise the source converts the
            // value itself, unlike the parameters read by ReadFixedInputValue.
            const ZDataResultCode result =
                input.unit >= 0 ? single->GetValueInUnit(value, input.unit) : single->GetValue(value);
            if (result == ZDataResultCode::NoError)
                values[i] = value;
            continue;
        }
        values[i] = ReadFixedInputValue(input, dataSetId);
    }
    return values;
}

// Reads a parameter's value for one output, with an empty value as the answer if a step fails.
ZDataValue ZCalculationMeasurement::ReadFixedInputValue(const CalcInput& input, const QUuid& dataSetId) const
{
    ZData::IDataMeasurement* source = MeasurementOf(input.sourceId);
    if (source == nullptr)
        return ZDataValue();
    QUuid read = !input.dataSetId.isNull() ? input.dataSetId : dataSetId;
    // A trial parameter calculation is left out because its output ids already are trial ids, as
    // planned by PlanTrialDataSets.
    if (input.dataSetId.isNull() && IsTrialParameterType(source->GetDataSourceType()) &&
        GetDataSourceType() != ZDataSourceType::TrialParameterCalculation) {
        // A trial parameter is read in the trial that the run belongs to.
        ZData::IDataParameterControl* parameters = ParameterControl();
        if (parameters == nullptr)
            return ZDataValue();
        const uint run = parameters->GetRunNumber(dataSetId);
        // Goes from run id to run number to trial number to trial id: if run 5 belongs to trial 2,
        // the value is read from trial 2's data set.
        read = parameters->GetTrialIDForTrialNumber(parameters->GetTrialNumberForRun(static_cast<int>(run)));
    }
    ZData::IDataRead* reader = source->GetDataRead(read);
    ZDataValue value;
    // The value of a parameter is taken from row 0 of its data set.
    if (reader == nullptr || reader->GetDependentValue(0, value) != ZDataResultCode::NoError)
        return ZDataValue();
    const int from = source->GetDefaultUnit();
    if (input.unit >= 0 && input.unit != from) {
        ZUnitConverter converter;
        converter.SetBaseUnit(from);
        converter.SetConverterUnit(input.unit);
        // Units that cannot be converted give an empty value, so a number in the wrong unit does
        // not enter the calculation.
        if (converter.Update() != ZUnitConverter::Ok)
            return ZDataValue();
        converter.ConvertFromBaseUnit(value);
    }
    return value;
}
