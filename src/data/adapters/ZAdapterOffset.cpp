/*
 * Shifts the dependent values that the base class fetches from the upstream. Reads let
 * ZDataAdapter forward the call first and add the offset to a successful answer on its way back;
 * searches subtract it before the value goes upstream. The offset changes when it is set, loaded
 * from XML or replaced by a start time notice passing down the chain.
 */
#include "data/adapters/ZAdapterOffset.h"

#include "core/support/XmlAttributes.h"
#include "core/text/DateTimeFormats.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/IDataInfo.h"

namespace {

const QString OffsetAttribute = QStringLiteral("Offset");

}  // namespace

ZAdapterOffset::ZAdapterOffset() : ZAdapterOffset(ZDataAdapterType::UserOffset, 0.0) {}

ZAdapterOffset::ZAdapterOffset(qint32 adapterType, double offset)
    : ZDataAdapter(ZDataAdapterRank::Offset), m_adapterType(adapterType), m_offset(offset)
{
}

// The callers place the read in the argument list, so it has finished before this body runs; value
// is a reference and sees what the read stored.
ZDataResultCode ZAdapterOffset::Shifted(ZDataResultCode code, ZDataValue& value) const
{
    if (code == ZDataResultCode::NoError)
        value += GetOffset();
    return code;
}

ZDataValue ZAdapterOffset::Unshifted(const ZDataValue& value) const
{
    ZDataValue shifted = value;
    shifted -= GetOffset();
    return shifted;
}

ZDataResultCode ZAdapterOffset::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return Shifted(ZDataAdapter::GetDependentValue(index, value), value);
}

ZDataResultCode ZAdapterOffset::GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    const ZDataResultCode code = ZDataAdapter::GetDependentValues(first, count, values);
    if (code == ZDataResultCode::NoError) {
        // Loaded once for the whole block, so a SetOffset on another thread cannot shift some
        // values by the old offset and others by the new one.
        const double offset = GetOffset();
        for (ZDataValue& value : values)
            value += offset;
    }
    return code;
}

ZDataResultCode ZAdapterOffset::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                  ZDataValue& dependent) const
{
    return Shifted(ZDataAdapter::FindIndexForValue(independent, index, dependent), dependent);
}

ZDataResultCode ZAdapterOffset::GetLastDependentValue(ZDataValue& value) const
{
    return Shifted(ZDataAdapter::GetLastDependentValue(value), value);
}

ZDataResultCode ZAdapterOffset::GetLastStoredValue(ZDataValue& value) const
{
    // Uses this class's own shifted read; the base's GetLastStoredValue would answer without this
    // adapter's offset.
    return GetLastDependentValue(value);
}

ZDataResultCode ZAdapterOffset::GetLastStoredValueText(ZStringDataValue& text) const
{
    ZDataValue value;
    const ZDataResultCode code = GetLastDependentValue(value);
    text = value;
    return code;
}

// Key and answer are both shifted: with offset 100, the key 105 is looked up as 5, and an upstream
// answer of 7 comes back as 107.
ZDataResultCode ZAdapterOffset::LookUpValue(const ZDataValue& key, ZDataValue& value) const
{
    return Shifted(ZDataAdapter::LookUpValue(Unshifted(key), value), value);
}

// The index needs no correction, since a constant shift moves values but not positions.
unsigned ZAdapterOffset::FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const
{
    return ZDataAdapter::FindNearestIndex(Unshifted(value), roundUp, mustBeInside);
}

unsigned ZAdapterOffset::FindValue(const ZDataValue& value) const
{
    return ZDataAdapter::FindValue(Unshifted(value));
}

void ZAdapterOffset::TransformValue(ZDataValue& value) const
{
    ZDataAdapter::TransformValue(value);
    value += GetOffset();
}

void ZAdapterOffset::RaiseDataStartTimeChanged(ZData::ZDataStartTimeChangedEventArgs& args)
{
    // Stored before the notice goes on, so a downstream reader reacting to it already gets the new
    // offset. Dividing by a double keeps fractions: 1500 ms become 1.5 s.
    SetOffset(static_cast<double>(ToMSecsSinceEpochInZone(args.startTime)) / 1000.0);
    ZDataAdapter::RaiseDataStartTimeChanged(args);
}

ZDataAdapter* ZAdapterOffset::Clone() const
{
    auto* clone = new ZAdapterOffset(m_adapterType, GetOffset());
    // The constructor sets the default rank; SetRank takes effect here because the copy is not
    // linked yet.
    clone->SetRank(static_cast<qint32>(GetRank()));
    return clone;
}

qint32 ZAdapterOffset::GetAdapterType() const
{
    return m_adapterType;
}

ZAdapterSettings ZAdapterOffset::GetAdapterSettings() const
{
    return MakeSettings(QVariant(GetOffset()));
}

qint32 ZAdapterOffset::GetSettingCount() const
{
    return 1;
}

void ZAdapterOffset::SetSettingValue1(QVariant value)
{
    SetOffset(value.toDouble());
}

QString ZAdapterOffset::GetDebugText() const
{
    QString startTime;
    ZDataAdapter* upstream = GetUpstream();
    ZData::IDataInfo* info = upstream != nullptr ? upstream->GetDataInfo() : nullptr;
    if (info != nullptr)
        startTime = FormatDateTimeText(info->GetStartTime(), QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    return QStringLiteral("ZAdapterOffset (0x%1)\nData Set Offset=%2\nmOffset=%3")
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(startTime)
        .arg(GetOffset(), 0, 'g');
}

void ZAdapterOffset::SaveToXml(QDomElement& element) const
{
    ZDataAdapter::SaveToXml(element);
    WriteDoubleAttribute(element, OffsetAttribute, GetOffset());
}

bool ZAdapterOffset::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZDataAdapter::LoadFromXml(element);
    // Stays 0 unless the attribute supplies a value, so an offset held before loading does not
    // survive.
    double offset = 0.0;
    ReadDoubleAttribute(element, OffsetAttribute, offset);
    SetOffset(offset);
    return loaded;
}
