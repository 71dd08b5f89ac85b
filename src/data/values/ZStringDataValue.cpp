#include "data/values/ZStringDataValue.h"

#include <QtCore/QtEndian>

#include <algorithm>

#include "core/support/NumberHelpers.h"
#include "core/text/ZNumberFormatter.h"
#include "data/values/ZDataValue.h"

namespace {

constexpr int MinimumDecimals = 8;

}  // namespace

ZStringDataValue::ZStringDataValue(const QString& text)
    : m_attributes(ZDataValue::KindText), m_text(text)
{
}

ZStringDataValue& ZStringDataValue::operator=(const QString& text)
{
    m_attributes = (m_attributes & ~ZDataValue::KindMask) | ZDataValue::KindText;
    m_text = text;
    return *this;
}

ZStringDataValue::ZStringDataValue(const ZDataValue& value)
{
    *this = value;
}

ZStringDataValue& ZStringDataValue::operator=(const ZDataValue& value)
{
    Clear();
    if (!value.IsPresent())
        return *this;
    const double number = value.ToDouble();
    ZNumberFormatter formatter;
    formatter.SetFixedDecimals(std::max(MinimumDecimals, CountDecimalPlaces(number)));
    m_text = formatter.Format(number);
    m_attributes = value.GetFlags() | ZDataValue::KindText;
    return *this;
}

void ZStringDataValue::AssignFormatted(const ZDataValue& value, const ZNumberFormatter& formatter)
{
    m_text = formatter.FormatToText(value.ToDouble());
    m_attributes = value.GetFlags() | ZDataValue::KindText;
}

void ZStringDataValue::Clear()
{
    m_attributes = 0;
    m_text.clear();
}

bool ZStringDataValue::IsPresent() const
{
    return (m_attributes & ZDataValue::KindMask) != ZDataValue::KindEmpty;
}

int ZStringDataValue::GetRawSize() const
{
    return RawHeaderSize + 2 * m_text.size();
}

int ZStringDataValue::ToRaw(char* bytes) const
{
    const qint32 byteCount = 2 * m_text.size();
    qToLittleEndian(m_attributes, bytes);
    qToLittleEndian(byteCount, bytes + 4);
    qToLittleEndian<quint16>(m_text.utf16(), m_text.size(), bytes + RawHeaderSize);
    return RawHeaderSize + byteCount;
}

int ZStringDataValue::FromRaw(const char* bytes, qint64 available)
{
    Clear();
    if (available < RawHeaderSize)
        return 0;
    const qint32 byteCount = qFromLittleEndian<qint32>(bytes + 4);
    if (byteCount < 0 || byteCount > available - RawHeaderSize)
        return 0;
    m_attributes = qFromLittleEndian<quint32>(bytes);
    // An odd count keeps its whole code units; the stray byte still belongs
    // to the record.
    m_text.resize(byteCount / 2);
    qFromLittleEndian<quint16>(bytes + RawHeaderSize, m_text.size(), m_text.data());
    return RawHeaderSize + byteCount;
}
