/*
 * Turns a formula's begin, end and step or count into the storages of one data set, so the column
 * generates its values instead of holding them. A formula comes in through SetExpression,
 * ApplyExpressionRange reads it and picks one of three setters, and each setter builds a range
 * storage plus an index storage of equal length for ApplyRangeStorages. The data-set id ties the
 * steps together: it decides whether storages are swapped in place or a data set is made. The
 * formula is not owned, so its change and destruction events are followed for as long as the
 * pointer is held.
 */
#include "data/calculated/ZModelRangeMeasurement.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/calculated/CalculatedNumberFormat.h"
#include "data/calculator/expressions/ZCalculationExpressionEventArgs.h"
#include "data/datasets/ZDataSet.h"
#include "data/repository/IRepository.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/storage/ZIndexCache.h"
#include "data/storage/ZModelRangeCache.h"
#include "data/values/DataSourceTypes.h"

#include <QtXml/QDomDocument>

#include <algorithm>
#include <memory>

using ZCalculationSupport::ICalculationExpression;
using ZCalculationSupport::ZExpressionChangedEventArgs;

namespace {

using RangeExpressionChangedDelegate = ZTwoArgDelegate<ZModelRangeMeasurement, ZModelRangeMeasurement,
                                                       ICalculationExpression&, ZExpressionChangedEventArgs&>;
using RangeExpressionDestroyedDelegate =
    ZOneArgDelegate<ZModelRangeMeasurement, ZModelRangeMeasurement, ICalculationExpression&>;

const QString kDataGroupAttribute = QStringLiteral("DataGroup");
const QString kDataSetAttributesTag = QStringLiteral("DataSetAttributes");
// The range a loaded column shows until its formula is attached.
constexpr double PlaceholderBegin = 0.0;
constexpr double PlaceholderEnd = 10.0;
constexpr double PlaceholderIncrement = 1.0;

}  // namespace

// The data set's id is fixed here, but the data set itself is made only when a range is first
// applied or loaded. Until then looking up the id finds nothing.
ZModelRangeMeasurement::ZModelRangeMeasurement(const QUuid& euid)
    : ZDataMeasurementFace<ZDataMeasurement, ZData::IModelRangeMeasurement>(euid),
      m_rangeDataSetId(ZExperimentUIDManager::Instance().CreateUID())
{
    SetDataGroup(ModelGroupType);
    ZNumberFormatter formatter = GetNumberFormatter();
    formatter.SetFixedDecimals(FixedDecimals);
    formatter.SetOutputFormatMode(FixedDecimalsMode);
    StoreNumberFormatter(formatter);
}

// The formula can outlive the column; without this its events would still call handlers on a
// destroyed object.
ZModelRangeMeasurement::~ZModelRangeMeasurement()
{
    if (m_expression != nullptr)
        SubscribeExpression(*m_expression, false);
}

int ZModelRangeMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::ModelRange;
}

// A column without a formula counts as valid. With one, both conditions must hold to make it
// invalid: the formula reports a range form and that form has no step.
bool ZModelRangeMeasurement::IsValid() const
{
    if (m_expression == nullptr)
        return true;
    bool withoutStep = false;
    bool unbounded = false;
    return !(m_expression->GetRangeForm(withoutStep, unbounded) && withoutStep);
}

int ZModelRangeMeasurement::GetDataSetIndependentVariable(const QUuid&, QUuid& sourceId) const
{
    sourceId = QUuid();
    return RowIndexIndependent;
}

int ZModelRangeMeasurement::GetIndependentVariable(QUuid& sourceId) const
{
    sourceId = QUuid();
    return RowIndexIndependent;
}

void ZModelRangeMeasurement::DeleteDataSet(const QUuid& dataSetId, bool)
{
    ZDataMeasurement::DeleteDataSet(dataSetId, false);
}

// ---- The range ----

IDataStorage* ZModelRangeMeasurement::MakeIndexStorage(unsigned rows)
{
    // The caches come from the repository when there is one; without it plain ones are built, so a
    // range can be set in either case.
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZIndexCache* index = repository != nullptr ? repository->CreateIndexCache() : new ZIndexCache();
    index->SetCount(rows);
    return index;
}

void ZModelRangeMeasurement::SetRangeByCount(double begin, double end, unsigned steps)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZModelRangeCache* range = repository != nullptr ? repository->CreateModelRangeCache(begin, end, steps)
                                                    : new ZModelRangeCache(begin, end, steps);
    // Remembers which form the storages now have; OnRangeExpressionChanged compares the formula's
    // form with this flag to decide whether to rebuild.
    m_byIncrement = false;
    // A refused step count gives the two-value range: the rows follow what
    // the range holds.
    ApplyRangeStorages(MakeIndexStorage(range->GetCount()), range);
}

void ZModelRangeMeasurement::SetRangeByIncrement(double begin, double end, double increment)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZModelRangeCache* range = repository != nullptr ? repository->CreateModelRangeCache(begin, end, increment)
                                                    : new ZModelRangeCache(begin, end, increment);
    m_byIncrement = true;
    ApplyRangeStorages(MakeIndexStorage(range->GetCount()), range);
}

void ZModelRangeMeasurement::SetRangeEnds(double begin, double end)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // 0u is an unsigned step count, as in SetRangeByCount, and not an increment of zero.
    ZModelRangeCache* range = repository != nullptr ? repository->CreateModelRangeCache(begin, end, 0u)
                                                    : new ZModelRangeCache(begin, end, 0u);
    m_byIncrement = false;
    // As many rows as the range has values: an index of three rows over a
    // single value would show rows without values.
    ApplyRangeStorages(MakeIndexStorage(range->GetCount()), range);
}

// Takes over both storages. An existing data set keeps its identity, name and group number and
// only changes what it reads, so references by id stay good. Note the argument order:
// ReplaceStorages takes the range first, the ZDataSet constructor the index first.
void ZModelRangeMeasurement::ApplyRangeStorages(IDataStorage* index, IDataStorage* range)
{
    if (ZDataSet* dataSet = GetDataSetByID(m_rangeDataSetId)) {
        dataSet->ReplaceStorages(std::unique_ptr<IDataStorage>(range), std::unique_ptr<IDataStorage>(index));
        return;
    }
    auto* dataSet = new ZDataSet(m_rangeDataSetId, m_rangeGroupNumber, GetDataGroup(), true, RowIndexIndependent,
                                 index, range, this);
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        dataSet->SetName(repository->GetColumnTexts().range);
    AddDataSetInternal(dataSet);
}

// Without a formula, or when the formula yields no range, the storages stay as they were. The form
// without step is tested before byStep, because such a range has neither a usable step nor a
// count.
void ZModelRangeMeasurement::ApplyExpressionRange()
{
    if (m_expression == nullptr)
        return;
    bool withoutStep = false;
    bool unbounded = false;
    m_expression->GetRangeForm(withoutStep, unbounded);
    bool byStep = false;
    double begin = 0.0;
    double end = 0.0;
    double step = 0.0;
    int count = 0;
    if (!m_expression->GetModelRange(byStep, begin, end, step, count))
        return;
    if (withoutStep) {
        SetRangeEnds(begin, end);
        return;
    }
    // The count is signed and is clamped before the cast: -3 becomes 0 steps, where a bare cast
    // would ask for 4294967293.
    if (byStep)
        SetRangeByIncrement(begin, end, step);
    else
        SetRangeByCount(begin, end, static_cast<unsigned>(std::max(count, 0)));
}

// ---- Common calculation source ----

void ZModelRangeMeasurement::SetExpression(ICalculationExpression* expression, bool, bool)
{
    // The old formula is unhooked before the pointer changes, since afterwards it could no longer
    // be reached. The same formula coming again skips this, so its handlers are not added twice.
    if (expression != m_expression) {
        if (m_expression != nullptr)
            SubscribeExpression(*m_expression, false);
        m_expression = expression;
        if (m_expression != nullptr)
            SubscribeExpression(*m_expression, true);
    }
    // Also for the same formula: its range is read again.
    ApplyExpressionRange();
    // The formatter starts from the column's current one and is stored only if the formula
    // supplies a precision; otherwise the column's format stands.
    if (m_expression != nullptr) {
        ZNumberFormatter formatter = GetNumberFormatter();
        if (m_expression->GetPrecisionFormatter(formatter))
            StoreNumberFormatter(formatter);
    }
    // Both events come last, so listeners find the new range and format in place. They are raised
    // for a null formula too, when the data set still shows the previous range.
    if (ZCalculationExpressionChanged.HandlerCount() > 0)
        ZCalculationExpressionChanged.Raise(*this);
    if (RangeChanged.HandlerCount() > 0)
        RangeChanged.Raise(*this);
}

void ZModelRangeMeasurement::NotifyInputTypeChanging(const QUuid& sourceId, bool flag)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* source = repository != nullptr ? repository->GetDataSource(sourceId) : nullptr;
    if (source == nullptr || DataSourceTypeChanging.HandlerCount() == 0)
        return;
    // The arguments describe the input source, but the event is raised by this column.
    ZData::ZDataSourceTypeChangingArgs args(source->GetDataSourceType(), source->GetDataToken(), flag);
    RaiseDataSourceTypeChanging(args);
}

void ZModelRangeMeasurement::NotifyCalculationChanged()
{
    if (ZCalculationChanged.HandlerCount() > 0)
        ZCalculationChanged.Raise(*this);
}

void ZModelRangeMeasurement::SubscribeExpression(ICalculationExpression& expression, bool subscribe)
{
    SetSubscribed(expression.ExpressionChanged,
                  RangeExpressionChangedDelegate(this, &ZModelRangeMeasurement::OnRangeExpressionChanged), subscribe);
    SetSubscribed(expression.ExpressionDestroyed,
                  RangeExpressionDestroyedDelegate(this, &ZModelRangeMeasurement::OnExpressionDestroyed), subscribe);
}

void ZModelRangeMeasurement::OnRangeExpressionChanged(ICalculationExpression& expression,
                                                      ZExpressionChangedEventArgs& args)
{
    // Reacts only to a settings change of the formula held. For example, a column built by count
    // (flag false) whose formula now gives a step is rebuilt by increment; new end values in the
    // same form are picked up by ApplyExpressionRange.
    if (&expression != m_expression || args.change != ZCalculationSupport::SettingsChanged)
        return;
    bool byStep = false;
    double begin = 0.0;
    double end = 0.0;
    double step = 0.0;
    int count = 0;
    // A change that keeps the form leaves the storages as they are.
    if (!m_expression->GetModelRange(byStep, begin, end, step, count) || byStep == m_byIncrement)
        return;
    if (byStep)
        SetRangeByIncrement(begin, end, step);
    else
        SetRangeByCount(begin, end, static_cast<unsigned>(std::max(count, 0)));
}

// Clears the pointer so that neither the destructor nor a later SetExpression touches the dead
// formula. The data set keeps its last range.
void ZModelRangeMeasurement::OnExpressionDestroyed(ICalculationExpression& expression)
{
    if (&expression != m_expression)
        return;
    SubscribeExpression(expression, false);
    m_expression = nullptr;
}

// ---- XML ----

void ZModelRangeMeasurement::SaveToXml(QDomElement& element) const
{
    ZDataSource::SaveToXml(element);
    element.setAttribute(kDataGroupAttribute, QString::number(GetDataGroup()));
    // A column that never got a range has no data set; it is saved without the child element,
    // which LoadFromXml accepts.
    const ZDataSet* dataSet = GetDataSetByID(m_rangeDataSetId);
    if (dataSet == nullptr)
        return;
    QDomElement child = element.ownerDocument().createElement(kDataSetAttributesTag);
    dataSet->SaveAttributes(child);
    element.appendChild(child);
}

bool ZModelRangeMeasurement::LoadFromXml(const QDomElement& element)
{
    if (!ZDataSource::LoadFromXml(element))
        return false;
    // Must precede the making of the data set below, which takes its group type from the column.
    SetDataGroup(element.attribute(kDataGroupAttribute).toInt());
    DeleteAllDataSets();
    const QDomElement attributes = element.firstChildElement(kDataSetAttributesTag);
    if (attributes.isNull())
        return true;
    auto* range = new ZModelRangeCache(PlaceholderBegin, PlaceholderEnd, PlaceholderIncrement);
    auto* dataSet = new ZDataSet(m_rangeDataSetId, m_rangeGroupNumber, GetDataGroup(), true, RowIndexIndependent,
                                 MakeIndexStorage(range->GetCount()), range, this);
    dataSet->LoadAttributes(attributes);
    // The loaded attributes may replace the id and group number given to the constructor, so both
    // are copied back. With a stale id ApplyRangeStorages would not find this data set and would
    // add a second one beside it once the formula is attached.
    m_rangeDataSetId = dataSet->GetDataSetID();
    m_rangeGroupNumber = dataSet->GetDataGroupNumber();
    AddDataSetInternal(dataSet);
    return true;
}
