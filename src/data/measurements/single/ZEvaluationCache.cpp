#include "data/measurements/single/ZEvaluationCache.h"

#include "core/support/XmlAttributes.h"
#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/storage/CacheXmlAttributes.h"
#include "data/values/ZDataValue.h"

namespace {
constexpr ZDataResultCode kUnchangeable = ZDataResultCode::InvalidOperation;
}  // namespace

using ZCalculationSupport::ICalculationExpression;

ZEvaluationCache::ZEvaluationCache(ICalculationExpression* evaluator) : m_evaluator(evaluator) {}

ZDataResultCode ZEvaluationCache::Evaluate(const ZDataValue& independent, ZDataValue& out) const
{
    out.Clear();
    if (m_evaluator == nullptr)
        return ZDataResultCode::NoDataConnection;
    const int status = m_evaluator->EvaluateAt(independent, out);
    if (status == ICalculationExpression::EvaluationOk || status == ICalculationExpression::EvaluationSingleValue)
        return ZDataResultCode::NoError;
    return ZDataResultCode::InvalidValue;
}

void ZEvaluationCache::CommitPending(unsigned& first, unsigned& last)
{
    first = last = NoIndex;
}

void ZEvaluationCache::RemovePending(unsigned& first, unsigned& last)
{
    first = last = NoIndex;
}

std::unique_ptr<IDataStorage> ZEvaluationCache::Clone() const
{
    return std::make_unique<ZEvaluationCache>();
}

ZDataResultCode ZEvaluationCache::GetStringValue(unsigned, ZStringDataValue&) const
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::GetValue(unsigned, ZDataValue&) const
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::GetStringValues(unsigned, unsigned&, QVector<ZStringDataValue>&) const
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::GetValues(unsigned, unsigned&, QVector<ZDataValue>&) const
{
    return kUnchangeable;
}

unsigned ZEvaluationCache::BinarySearch(const ZDataValue&, bool& found) const
{
    found = false;
    return NoIndex;
}

ZDataResultCode ZEvaluationCache::AppendString(const ZStringDataValue&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::AppendValue(const ZDataValue&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::AppendStrings(const QVector<ZStringDataValue>&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::AppendValues(const QVector<ZDataValue>&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::AppendDoubles(const double*, const double*, unsigned, int, unsigned)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::InsertString(unsigned, const ZStringDataValue&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::InsertValue(unsigned, const ZDataValue&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::InsertStrings(unsigned, const QVector<ZStringDataValue>&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::InsertValues(unsigned, const QVector<ZDataValue>&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::ExtendToValue(const ZDataValue&, bool)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::SetString(unsigned, const ZStringDataValue&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::SetValue(unsigned, const ZDataValue&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::SetStrings(unsigned, const QVector<ZStringDataValue>&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::SetValues(unsigned, const QVector<ZDataValue>&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::RemoveValue(unsigned)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::RemoveRange(unsigned, unsigned)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::Reserved()
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::ExcludeRange(unsigned, unsigned, QVector<ZExclusionRecord>&)
{
    return kUnchangeable;
}

ZDataResultCode ZEvaluationCache::IncludeRange(unsigned, unsigned, QVector<ZExclusionRecord>&)
{
    return kUnchangeable;
}

void ZEvaluationCache::SaveToXml(QDomElement& element) const
{
    WriteDoubleAttribute(element, kEpsilonAttribute, m_epsilon);
}

bool ZEvaluationCache::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    m_epsilon = LoadedDefaultEpsilon;
    ReadDoubleAttribute(element, kEpsilonAttribute, m_epsilon);
    return true;
}
