/*
 * Connects formula trees with the data columns of the repository: it finds, creates, renames and
 * deletes columns by id, hands expressions to the columns that compute, and turns the references
 * of a formula into a list of inputs. The repository is looked up anew on each call, and a missing
 * repository or column is reported by a null, false or zero result. Expressions reach a column
 * through its calculation interface, which CalculationFaceOf yields only for computed types. The
 * one piece of shared state is the maker of computed columns, which has to be set before
 * CreateSourceForExpression can make anything but an immediate calculation.
 */
#include "data/calculator/tree/CalcRepositoryBridge.h"

#include <algorithm>

#include "data/calculated/ICalculationMeasurement.h"
#include "data/calculated/ICommonCalculationSource.h"
#include "data/calculator/manager/ICalculationServices.h"
#include "data/calculator/tree/TransformBinding.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/single/ZImmediateCalculation.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZUnitConverter.h"
#include "data/values/ZUnitsDatabase.h"

namespace ZCalcParserLib {
namespace {

constexpr int kRunDataSetGroup = 13;
constexpr int kCustomGenericType = 1000;
// Either flag sends CreateSourceForExpression to the computed source maker; which type is then
// made depends on this one, not on kModelRangeFlag.
constexpr quint32 kMeasurementFlag = 0x80;
constexpr quint32 kModelRangeFlag = 0x02;

// Null until SetComputedSourceMaker is called; until then a request for a computed column returns
// null.
ComputedSourceMaker g_computedSourceMaker = nullptr;

// Without a measurement request or kMeasurementFlag the answer is a model range, whatever the
// expression kind. With flags 0x80, kind 7 gives a run parameter calculation, kind 8 a trial
// parameter calculation and kind 5 a plain calculation; flags 0x82 give the same three, as the
// measurement flag is tested first.
int ComputedTypeOfKind(int expressionKind, quint32 flags, bool measurement)
{
    if (!measurement && !(flags & kMeasurementFlag))
        return ZDataSourceType::ModelRange;
    if (expressionKind == 7 || expressionKind == 9)
        return ZDataSourceType::RunParameterCalculation;
    if (expressionKind == 8 || expressionKind == 10)
        return ZDataSourceType::TrialParameterCalculation;
    return ZDataSourceType::Calculation;
}

// Accepts null and gives null for a plain column, so callers can pass a lookup result straight in
// and test only what comes back.
ZData::ICommonCalculationSource* CalculationFaceOf(ZData::IDataSource* source)
{
    if (!source || !IsComputedSourceType(static_cast<quint32>(source->GetDataSourceType())))
        return nullptr;
    return dynamic_cast<ZData::ICommonCalculationSource*>(source);
}

// Only an assignment has a target symbol to carry the column's id; for a bare expression, or a
// null id, nothing is written.
void StampTarget(ASTNode* root, const QUuid& euid)
{
    if (root && !euid.isNull() && (root->kind == Assignment || root->kind == BadAssignment) && root->left.symbol)
        root->left.symbol->euid = euid;
}

QByteArray BracketedLongName(const ZData::IDataSource* source)
{
    return '[' + source->GetLongName().toUtf8() + ']';
}

// The data set of the column that the data group selects; null when none.
QUuid DataSetOfGroup(ZData::IRepository* repository, const QUuid& euid, const ASTNode* group)
{
    // A null id results when the column has no data sets or the group matches none, and CalcInput
    // reads a null id as the current data set.
    ZData::IDataMeasurement* measurement = repository ? repository->GetSourceWithDataSets(euid) : nullptr;
    const ZData::IDataInfo* dataSet =
        measurement ? measurement->FindDataSetByGroup(group->left.integer, group->right.integer) : nullptr;
    return dataSet ? dataSet->GetDataSetID() : QUuid();
}

// What the calculation manager's source providers know of a column the
// repository does not hold; false when none of them knows it.
bool ExternalSourceInfo(const QUuid& euid, int& type, int& dataSetCount, bool& tracksRuns)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZCalculationSupport::ICalculationServices* services = repository ? repository->GetCalculationServices() : nullptr;
    return services && !euid.isNull() && services->GetExternalSourceInfo(euid, type, dataSetCount, tracksRuns);
}

class RepositoryUnitConversionOfSources final : public ISourceUnitConversion {
public:
    double ConvertFromSourceUnit(const QUuid& sourceId, int unit, double value) const override
    {
        ZDataValue converted(value);
        // A missing column or a refused unit gives the value back unchanged, so the caller cannot
        // tell this from a conversion that changes nothing.
        return ConvertFromBaseUnitOf(GetSource(sourceId), unit, converted) ? converted.ToDouble() : value;
    }
};

}  // namespace

bool ConvertFromBaseUnitOf(const ZData::IDataSource* source, int unit, ZDataValue& value)
{
    if (!source)
        return false;
    ZUnitConverter converter;
    // Both units must be accepted before the value is touched; on false it is still the caller's
    // original.
    if (converter.SetBaseUnit(source->GetBaseUnit()) != ZUnitConverter::Ok ||
        converter.SetConverterUnit(unit) != ZUnitConverter::Ok)
        return false;
    converter.ConvertFromBaseUnit(value);
    return true;
}

const ISourceUnitConversion& RepositoryUnitConversion()
{
    static const RepositoryUnitConversionOfSources conversion;
    return conversion;
}

ZData::IDataSource* GetSource(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository ? repository->GetDataSource(euid) : nullptr;
}

bool UndeleteSource(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository && repository->UndeleteDataSource(euid);
}

ZData::IDataSource* UndeleteAndGetSource(const QUuid& euid)
{
    return UndeleteSource(euid) ? GetSource(euid) : nullptr;
}

bool DeleteSource(const QUuid& euid, bool keepForUndo)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (euid.isNull() || !repository)
        return false;
    // The column gives up its expression while the repository still holds it; the pointer must not
    // be used after the deletion below.
    if (ZData::ICommonCalculationSource* computed = CalculationFaceOf(repository->GetDataSource(euid)))
        computed->SetExpression(nullptr, true, false);
    return repository->DeleteDataSource(euid, keepForUndo);
}

QUuid AddSourceForExpression(ZData::IDataSource* source, ASTNode* root)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!source || !repository)
        return QUuid();
    repository->AddDataSource(source);
    // Taken from the column after it was added, so the target symbol gets the id under which the
    // repository now holds it.
    const QUuid euid = source->GetEUID();
    StampTarget(root, euid);
    return euid;
}

ZData::IDataSource* CreateSourceForExpression(const QString& name, int expressionKind, ASTNode* root, quint32 flags,
                                              bool measurement, bool add)
{
    if (!ZData::IRepository::Instance())
        return nullptr;
    ZData::IDataSource* source = nullptr;
    if (measurement || (flags & (kMeasurementFlag | kModelRangeFlag))) {
        if (!g_computedSourceMaker)
            return nullptr;
        source = g_computedSourceMaker(ComputedTypeOfKind(expressionKind, flags, measurement), name);
        if (!source)
            return nullptr;
    } else {
        auto* calculation = new ZImmediateCalculation(QUuid::createUuid());
        calculation->SetLongName(name);
        if (root && root->status == Folded) {
            // For a folded "a = 2 + 3" the 5 is read from the right child's cache, because the
            // root is the assignment; for a bare "2 + 3" it is in the root's own cache.
            const double folded = root->kind == Assignment && root->right.node ? root->right.node->cache.value
                                                                               : root->cache.value;
            // The column refuses outside writes; its own holder keeps the value.
            calculation->ZSingleValueDataSource::SetValue(ZDataValue(folded));
        }
        source = calculation->GetDataSourceInterface();
    }
    // Without add the column is not in the repository and the target symbol has no new id yet; a
    // caller that wants both must pass the column to AddSourceForExpression later.
    if (add)
        AddSourceForExpression(source, root);
    return source;
}

void SetComputedSourceMaker(ComputedSourceMaker maker)
{
    g_computedSourceMaker = maker;
}

ZData::IDataSource* AttachExpression(const QUuid& euid, ZCalculationSupport::ICalculationExpression* expression,
                                     bool restart)
{
    ZData::IDataSource* source = GetSource(euid);
    ZData::ICommonCalculationSource* computed = CalculationFaceOf(source);
    if (!computed)
        return nullptr;
    const int type = source->GetDataSourceType();
    // Plain calculations and data parameters pass false as the second SetExpression argument and
    // are recalculated only when restart is set and they are calculation measurements. A model
    // range passes true and gets no Recalculate call, even with restart set.
    const bool keepsValues = type == ZDataSourceType::Calculation || IsDataParameterSourceType(static_cast<quint32>(type));
    computed->SetExpression(expression, !keepsValues, true);
    if (keepsValues && restart)
        if (auto* calculation = dynamic_cast<ZData::ICalculationMeasurement*>(source))
            calculation->Recalculate(true);
    return source;
}

// Takes the column itself and not its id, so it also works on one that is not in the repository
// yet.
void BindExpression(ZData::IDataSource* source, ZCalculationSupport::ICalculationExpression* expression)
{
    if (!source)
        return;
    if (ZData::ICommonCalculationSource* computed = CalculationFaceOf(source))
        computed->SetExpression(expression, true, false);
    // This only ever hides: binding a calculable expression later does not make the column visible
    // again. It applies to columns without a calculation interface too.
    if (expression && !expression->IsCalculable())
        source->SetVisible(false);
}

bool NotifyCalculationChanged(const QUuid& euid)
{
    ZData::ICommonCalculationSource* computed = CalculationFaceOf(GetSource(euid));
    if (computed)
        computed->NotifyCalculationChanged();
    return computed != nullptr;
}

bool ChangeInputKind(const QUuid& euid, const QUuid& inputEuid, const QString& name, bool flag, bool keepName)
{
    ZData::IDataSource* source = GetSource(euid);
    if (!source)
        return false;
    const int type = source->GetDataSourceType();
    // Run and trial parameter calculations are turned away here, before anything has been changed.
    if (type != ZDataSourceType::ImmediateCalculation && type != ZDataSourceType::Calculation &&
        type != ZDataSourceType::ModelRange)
        return false;
    ZData::ICommonCalculationSource* computed = CalculationFaceOf(source);
    if (!computed)
        return false;
    // The column hears about the input while its expression is still attached; the next call takes
    // the expression away.
    computed->NotifyInputTypeChanging(inputEuid, flag);
    computed->SetExpression(nullptr, true, false);
    // A null name means no rename, whereas an empty but non-null one is applied. A missing input
    // column does not change the result.
    if (!keepName && !name.isNull())
        if (ZData::IDataSource* input = GetSource(inputEuid))
            input->SetLongName(name);
    return true;
}

bool RenameSource(const QUuid& euid, const QString& name)
{
    ZData::IDataSource* source = GetSource(euid);
    if (source)
        source->SetLongName(name);
    return source != nullptr;
}

bool CopyQuantityFrom(const QUuid& euid, ZData::IDataSource* target)
{
    const ZData::IDataSource* source = GetSource(euid);
    if (!source || !target)
        return false;
    const int genericType = source->GetGenericType();
    const int unit = source->GetBaseUnit();
    // True says that both columns exist, not that the quantity was copied: a target that refuses
    // the change keeps what it had.
    if (!target->CanChangeGenericType(genericType, unit, true) || !target->CanChangeBaseUnit())
        return true;
    if (genericType == kCustomGenericType)
        target->SetCustomGenericType(kCustomGenericType, source->GetUnitName(), 0);
    else if (genericType == 0 && ZUnitsDatabase::IsCustomUnit(unit))
        target->SetCustomGenericType(kCustomGenericType, source->GetUnitName(), 0);
    else
        target->SetGenericTypeAndBaseUnit(genericType, unit, true, 0);
    return true;
}

int CompareSourceName(const QUuid& euid, const CalcSymbol* symbol)
{
    if (!symbol || !symbol->name)
        return 0;
    // Names are compared as exact bytes, so a column with the long name Time matches the symbol
    // name "[Time]" but not "[time]". The given column is tried first: if both columns match, the
    // answer is 1.
    const QByteArray name(symbol->name);
    if (const ZData::IDataSource* source = GetSource(euid); source && BracketedLongName(source) == name)
        return 1;
    if (const ZData::IDataSource* own = GetSource(symbol->euid); own && BracketedLongName(own) == name)
        return 2;
    return 0;
}

bool GetSourceType(const QUuid& euid, int& type)
{
    const ZData::IDataSource* source = GetSource(euid);
    if (!source) {
        int dataSetCount = 0;
        bool tracksRuns = false;
        return ExternalSourceInfo(euid, type, dataSetCount, tracksRuns);
    }
    type = source->GetDataSourceType();
    return true;
}

int GetRunDataSetCount(const QUuid& euid, bool& tracksRuns)
{
    tracksRuns = false;
    const ZData::IDataSource* source = GetSource(euid);
    if (!source) {
        int type = 0;
        int dataSetCount = 0;
        if (ExternalSourceInfo(euid, type, dataSetCount, tracksRuns))
            return dataSetCount;
        // The provider call received this flag by reference and may have written to it before
        // failing.
        tracksRuns = false;
        return 0;
    }
    tracksRuns = source->TracksRuns();
    // The instance needs no null test here, because GetSource has just found the column through
    // it.
    const ZData::IDataMeasurement* measurement = ZData::IRepository::Instance()->GetSourceWithDataSets(euid);
    return measurement ? measurement->GetDataSetCount(kRunDataSetGroup) : 0;
}

// Gives 1 to 3, or 4 to 6 with alternate set: a Calculation is 2 or 5. Unknown columns and other
// types give 0 in both cases.
int ClassifyComputedSource(const QUuid& euid, bool alternate)
{
    int type = 0;
    if (!GetSourceType(euid, type))
        return 0;
    const int offset = alternate ? 3 : 0;
    switch (type) {
    case ZDataSourceType::ImmediateCalculation: return 1 + offset;
    case ZDataSourceType::Calculation: return 2 + offset;
    case ZDataSourceType::ModelRange: return 3 + offset;
    default: return 0;
    }
}

bool CopyNumberFormatter(const QUuid& euid, ZNumberFormatter& formatter)
{
    const ZData::IDataSource* source = GetSource(euid);
    if (source)
        formatter = source->GetNumberFormatter();
    return source != nullptr;
}

// On false the text is left as it was.
bool FormatValueLikeSource(const QUuid& euid, double value, QString& text)
{
    ZNumberFormatter formatter;
    if (!CopyNumberFormatter(euid, formatter))
        return false;
    text = formatter.GetText(value);
    return true;
}

bool IsModelRangeSource(const ZData::IDataSource* source, bool& isModelRange)
{
    // The result tells whether the question applies at all. On false isModelRange is not written,
    // so the caller has to give it a value beforehand.
    if (!source || !IsMeasurementSourceType(static_cast<quint32>(source->GetDataSourceType())))
        return false;
    isModelRange = source->GetDataSourceType() == static_cast<int>(ZDataSourceType::ModelRange);
    return true;
}

// Input indices follow the order in which the nodes first name a column. Nodes for A, B and A
// again give the inputs A, B and the indices 0, 1, 0; a further A read in another unit becomes a
// separate input with index 2.
void CollectInputs(const ASTNodeList& nodes, CalcInputList& inputs)
{
    inputs.clear();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    for (ASTNode* node : nodes) {
        CalcInput input;
        if (node->kind == TransformCall) {
            // The input of a transform call is the column of its internal expression, not the
            // columns its arguments name.
            if (node->left.binding)
                input.sourceId = node->left.binding->internalExpressionId;
        } else if (node->kind == Reference && node->left.symbol) {
            input.sourceId = node->left.symbol->euid;
            const ASTNode* unit = node->right.node;
            if (unit && unit->kind == ReferenceUnit) {
                input.unit = unit->left.integer;
                const ASTNode* group = unit->right.node;
                if (group && group->kind == DataGroupSelector)
                    input.dataSetId = DataSetOfGroup(repository, input.sourceId, group);
            }
        }
        // Covers a symbol without a column, a transform without a binding and every other node
        // kind; such a node keeps its status and cache.
        if (input.sourceId.isNull())
            continue;
        auto found = std::find(inputs.begin(), inputs.end(), input);
        if (found == inputs.end())
            found = inputs.insert(inputs.end(), input);
        // The cache is a union, so storing the index overwrites a folded value. The status has to
        // change with it, or the index would be read as a number.
        node->status = Bound;
        node->cache.inputIndex = static_cast<int>(found - inputs.begin());
    }
}

}  // namespace ZCalcParserLib
