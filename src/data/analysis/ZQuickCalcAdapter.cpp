#include "data/analysis/ZQuickCalcAdapter.h"

#include "core/support/XmlAttributes.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/values/ZAdapterSettings.h"

#include <QtXml/QDomElement>

namespace {

const QString TypeAttribute = QStringLiteral("QuickCalcType");

QString TemplateOf(int type)
{
    switch (type) {
    case ZQuickCalcAdapter::InverseType:
        return QStringLiteral("1/%1");
    case ZQuickCalcAdapter::NaturalLogType:
        return QStringLiteral("ln(%1)");
    default:
        return QString();
    }
}

}  // namespace

ZQuickCalcAdapter::ZQuickCalcAdapter() : ZQuickCalcAdapter(DefaultRank, NoType) {}

ZQuickCalcAdapter::ZQuickCalcAdapter(qint32 rank, int type) : ZDataAdapter(rank), m_type(type) {}

void ZQuickCalcAdapter::SetQuickCalcType(const QVariant& type)
{
    m_type = type.toInt();
}

bool ZQuickCalcAdapter::IsKnownType(int type)
{
    return (type >= 1 && type <= 7) || type == 9 || type == 10;
}

ZDataAdapter* ZQuickCalcAdapter::Clone() const
{
    return new ZQuickCalcAdapter(static_cast<qint32>(GetRank()), IsKnownType(m_type) ? m_type : NoType);
}

qint32 ZQuickCalcAdapter::GetAdapterType() const
{
    return ZDataAdapterType::QuickCalculation;
}

ZAdapterSettings ZQuickCalcAdapter::GetAdapterSettings() const
{
    return MakeSettings(QVariant(m_type));
}

qint32 ZQuickCalcAdapter::GetSettingCount() const
{
    return 1;
}

void ZQuickCalcAdapter::SetSettingValue1(QVariant value)
{
    SetQuickCalcType(value);
}

bool ZQuickCalcAdapter::PassesLiveData() const
{
    return false;
}

void ZQuickCalcAdapter::SaveToXml(QDomElement& element) const
{
    ZDataAdapter::SaveToXml(element);
    WriteIntAttribute(element, TypeAttribute, m_type);
}

bool ZQuickCalcAdapter::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZDataAdapter::LoadFromXml(element);
    int type = 0;
    ReadIntAttribute(element, TypeAttribute, type);
    m_type = type;
    return loaded;
}

QString ZQuickCalcAdapter::DecorateName(int type, const QString& text, bool unitForm)
{
    if (unitForm) {
        if (type == NegationType || text.isEmpty())
            return text;
        if (type == NaturalLogType)
            return QString();
    }
    const QString pattern = TemplateOf(type);
    if (pattern.isEmpty())
        return text;
    QString result = pattern;
    return result.replace(QLatin1String("%1"), text);
}
