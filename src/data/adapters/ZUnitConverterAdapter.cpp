/*
 * Converts a column's dependent values between the base unit, in which upstream keeps them, and
 * the converter unit the consumer sees. Reads call the base adapter first and run its answer
 * through FromBase; writes and the nearest-index search run their argument through one of the
 * ToBase overloads and pass the copy up. With metres as base and centimetres as converter unit, a
 * stored 2.5 reads as 250, and a written 250 is stored as 2.5. Both directions share m_converter,
 * so its units have to be set before values are read or written.
 */
#include "data/adapters/ZUnitConverterAdapter.h"

#include "core/support/NumberHelpers.h"
#include "core/support/XmlAttributes.h"
#include "core/text/ZNumberFormatter.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/sources/ZDataSource.h"

#include <algorithm>

namespace {

const QString BaseUnitAttribute = QStringLiteral("ConverterBaseUnit");
const QString ConverterUnitAttribute = QStringLiteral("ConverterConverterUnit");

// Decides whether a text edit may be taken as a number. Other value types keep their texts as
// typed, even one that would parse as a number.
bool IsNumericValueType(qint32 valueType)
{
    return valueType == 0 || valueType == 1 || valueType == 3;
}

}  // namespace

ZUnitConverterAdapter::ZUnitConverterAdapter() : ZDataAdapter(ZDataAdapterRank::UnitConverter) {}

// ---- Reads ----

ZDataResultCode ZUnitConverterAdapter::FromBase(ZDataResultCode code, ZDataValue& value) const
{
    // After any other code the value is left as upstream left it, since it need not hold a reading
    // that could be converted.
    if (code == ZDataResultCode::NoError)
        m_converter.ConvertFromBaseUnit(value);
    return code;
}

ZDataResultCode ZUnitConverterAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    // FromBase takes the value by reference, so its body sees what the upstream call has just
    // written there. The other single-value reads rely on the same pattern.
    return FromBase(ZDataAdapter::GetDependentValue(index, value), value);
}

ZDataResultCode ZUnitConverterAdapter::GetDependentValues(unsigned first, unsigned& count,
                                                          QVector<ZDataValue>& values) const
{
    const ZDataResultCode code = ZDataAdapter::GetDependentValues(first, count, values);
    // The identity test skips the pass over the whole block when base and converter unit agree.
    // The block is converted in place, after upstream has filled it and set count.
    if (code == ZDataResultCode::NoError && !m_converter.IsIdentity())
        m_converter.ConvertFromBaseUnit(values);
    return code;
}

ZDataResultCode ZUnitConverterAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                         ZDataValue& dependent) const
{
    // Only the dependent value found is converted; the independent value searched by and the index
    // belong to the other axis and pass as they are.
    return FromBase(ZDataAdapter::FindIndexForValue(independent, index, dependent), dependent);
}

ZDataResultCode ZUnitConverterAdapter::GetLastDependentValue(ZDataValue& value) const
{
    return FromBase(ZDataAdapter::GetLastDependentValue(value), value);
}

ZDataResultCode ZUnitConverterAdapter::GetLastStoredValue(ZDataValue& value) const
{
    return FromBase(ZDataAdapter::GetLastStoredValue(value), value);
}

ZDataResultCode ZUnitConverterAdapter::LookUpValue(const ZDataValue& key, ZDataValue& value) const
{
    // The key goes upstream unconverted; the value found for it comes back in the converter unit.
    return FromBase(ZDataAdapter::LookUpValue(key, value), value);
}

unsigned ZUnitConverterAdapter::FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const
{
    // Upstream compares with values in the base unit, so the searched value has to be brought to
    // that unit first. The index that comes back needs no conversion.
    return ZDataAdapter::FindNearestIndex(ToBase(value), roundUp, mustBeInside);
}

void ZUnitConverterAdapter::TransformValue(ZDataValue& value) const
{
    // The order matters: upstream adapters work on base unit values, so this conversion has to
    // follow theirs.
    ZDataAdapter::TransformValue(value);
    m_converter.ConvertFromBaseUnit(value);
}

// ---- Edits ----

ZDataValue ZUnitConverterAdapter::ToBase(const ZDataValue& value) const
{
    ZDataValue converted = value;
    m_converter.ConvertToBaseUnit(converted);
    return converted;
}

// The copy shares its data with the caller's vector until the loop's non-const access detaches it,
// so the caller's values stay in the converter unit. An empty vector gives an empty one.
QVector<ZDataValue> ZUnitConverterAdapter::ToBase(const QVector<ZDataValue>& values) const
{
    QVector<ZDataValue> converted = values;
    for (ZDataValue& value : converted)
        m_converter.ConvertToBaseUnit(value);
    return converted;
}

ZNumberFormatter ZUnitConverterAdapter::TextFormatter()
{
    // Every measurement is a column, so the data set's measurement is also
    // the data source whose formatter its texts follow.
    ZData::IDataInfo* info = GetDataInfo();
    // The cast gives null both for a missing data info and for a measurement that is not a
    // ZDataSource; either way the plain formatter below is used.
    const auto* source = dynamic_cast<const ZDataSource*>(info != nullptr ? info->GetDataMeasurement() : nullptr);
    if (source != nullptr)
        return source->GetNumberFormatter();
    ZNumberFormatter formatter;
    formatter.SetSNThresholdAllowed(false);
    return formatter;
}

ZStringDataValue ZUnitConverterAdapter::ToBase(const ZStringDataValue& text)
{
    ZStringDataValue converted = text;
    // With identical units the text is returned exactly as typed, rather than parsed and formatted
    // anew, which could change its look.
    if (!text.IsPresent() || !IsNumericValueType(m_valueType) || m_converter.IsIdentity())
        return converted;
    bool error = false;
    int32_t digits = 0;
    const double number = ZNumberFormatter::ParseNumberLocal(text.GetText(), &error, &digits);
    // A text that does not parse as a local number is stored unchanged, so words can be entered in
    // a numeric column.
    if (error)
        return converted;
    ZNumberFormatter formatter = TextFormatter();
    ZDataValue value(number);
    m_converter.ConvertToBaseUnit(value);
    // Takes the larger count so that the conversion loses no decimals and typed ones are kept.
    // From centimetres to metres, "2.5" with one digit becomes 0.025, which needs three: max(1, 3)
    // = 3. For "250.00" the result 2.5 needs one but two were typed: max(2, 1) = 2, giving 2.50.
    formatter.SetFixedDecimals(std::max<int32_t>(digits, CountDecimalPlaces(value.ToDouble())));
    formatter.SetValue(value.ToDouble());
    converted = formatter.BuildText();
    return converted;
}

ZDataResultCode ZUnitConverterAdapter::WritePoint(unsigned index, const ZDataValue& independent,
                                                  const ZDataValue& dependent)
{
    // Overload resolution picks the ToBase for a number, a vector or a text by the argument's
    // type. An edit added later has to convert its dependent argument too, or it would store
    // converter unit values among base unit ones.
    return ZDataAdapter::WritePoint(index, independent, ToBase(dependent));
}

ZDataResultCode ZUnitConverterAdapter::AppendPoint(const ZDataValue& independent, const ZDataValue& dependent)
{
    return ZDataAdapter::AppendPoint(independent, ToBase(dependent));
}

ZDataResultCode ZUnitConverterAdapter::InsertPoint(unsigned index, const ZDataValue& independent,
                                                   const ZDataValue& dependent)
{
    return ZDataAdapter::InsertPoint(index, independent, ToBase(dependent));
}

ZDataResultCode ZUnitConverterAdapter::SetPoint(unsigned index, const ZDataValue& independent,
                                                const ZDataValue& dependent)
{
    return ZDataAdapter::SetPoint(index, independent, ToBase(dependent));
}

ZDataResultCode ZUnitConverterAdapter::AppendPoints(const QVector<ZDataValue>& independent,
                                                    const QVector<ZDataValue>& dependent)
{
    return ZDataAdapter::AppendPoints(independent, ToBase(dependent));
}

ZDataResultCode ZUnitConverterAdapter::InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                                    const QVector<ZDataValue>& dependent)
{
    return ZDataAdapter::InsertPoints(index, independent, ToBase(dependent));
}

ZDataResultCode ZUnitConverterAdapter::SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                                                 const QVector<ZDataValue>& dependent)
{
    return ZDataAdapter::SetPoints(start, independent, ToBase(dependent));
}

ZDataResultCode ZUnitConverterAdapter::SetDependentValues(unsigned start, const QVector<ZDataValue>& dependent)
{
    // Carries no independent values, so everything passed here is converted.
    return ZDataAdapter::SetDependentValues(start, ToBase(dependent));
}

ZDataResultCode ZUnitConverterAdapter::WriteStringPoint(unsigned index, const ZDataValue& independent,
                                                        const ZStringDataValue& text)
{
    // The text overload may return the text unchanged, so upstream can receive either a
    // reformatted number or the original words.
    return ZDataAdapter::WriteStringPoint(index, independent, ToBase(text));
}

ZDataResultCode ZUnitConverterAdapter::AppendStringPoint(const ZDataValue& independent, const ZStringDataValue& text)
{
    return ZDataAdapter::AppendStringPoint(independent, ToBase(text));
}

ZDataResultCode ZUnitConverterAdapter::InsertStringPoint(unsigned index, const ZDataValue& independent,
                                                         const ZStringDataValue& text)
{
    return ZDataAdapter::InsertStringPoint(index, independent, ToBase(text));
}

ZDataResultCode ZUnitConverterAdapter::SetStringPoint(unsigned index, const ZDataValue& independent,
                                                      const ZStringDataValue& text)
{
    return ZDataAdapter::SetStringPoint(index, independent, ToBase(text));
}

// ---- What the adapter is ----

ZDataAdapter* ZUnitConverterAdapter::Clone() const
{
    // The value type is not copied. Until SetValueType is called on the clone it is 0, which
    // counts as numeric, so texts that parse are converted.
    auto* clone = new ZUnitConverterAdapter;
    clone->SetRank(static_cast<qint32>(GetRank()));
    clone->m_converter = m_converter;
    return clone;
}

qint32 ZUnitConverterAdapter::GetAdapterType() const
{
    return ZDataAdapterType::UnitConverter;
}

ZAdapterSettings ZUnitConverterAdapter::GetAdapterSettings() const
{
    // These two units are also what SaveToXml writes, so both have to follow when the converter
    // gains a setting.
    return MakeSettings(QVariant(m_converter.GetBaseUnit()), QVariant(m_converter.GetConverterUnit()));
}

void ZUnitConverterAdapter::SaveToXml(QDomElement& element) const
{
    ZDataAdapter::SaveToXml(element);
    WriteIntAttribute(element, BaseUnitAttribute, m_converter.GetBaseUnit());
    WriteIntAttribute(element, ConverterUnitAttribute, m_converter.GetConverterUnit());
}

bool ZUnitConverterAdapter::LoadFromXml(const QDomElement& element)
{
    // The answer is the base class's alone; a missing unit attribute does not make the load fail.
    const bool loaded = ZDataAdapter::LoadFromXml(element);
    int baseUnit = 0;
    ReadIntAttribute(element, BaseUnitAttribute, baseUnit);
    // Set whatever the read found, so that a unit held before the load does not survive it.
    m_converter.SetBaseUnit(baseUnit);
    int converterUnit = 0;
    ReadIntAttribute(element, ConverterUnitAttribute, converterUnit);
    m_converter.SetConverterUnit(converterUnit);
    return loaded;
}
