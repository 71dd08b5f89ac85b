/*
 * Converts a column's identity between its in-memory token, a packed byte array and XML
 * attributes, and checks changes of its unit. The byte reader and writer stream the same four
 * fields in the same order, so one cannot change without the other. The row takes no part in
 * either form and keeps its current value through an XML load.
 */
#include "data/values/ZDataToken.h"

#include "data/values/ZUnitsDatabase.h"

#include <QtCore/QDataStream>

namespace {

const QString EUIDAttribute = QStringLiteral("EUID");
const QString DataSetIDAttribute = QStringLiteral("TokenDataSetID");
const QString DataSourceTypeAttribute = QStringLiteral("TokenDataSourceType");
const QString UnitTypeAttribute = QStringLiteral("TokenUnitType");

}  // namespace

ZDataToken::ZDataToken(const QUuid& euid, const QUuid& dataSetID, quint32 dataSourceType, int unitType)
    : m_euid(euid), m_dataSetID(dataSetID), m_dataSourceType(dataSourceType), m_unitType(unitType)
{
}

ZDataToken::ZDataToken(const QByteArray& bytes)
{
    // The members already hold the null-token defaults here, so a short array never leaves a token
    // half filled.
    if (bytes.size() < ByteSize)
        return;
    QDataStream stream(bytes);
    stream >> m_dataSourceType >> m_euid >> m_dataSetID >> m_unitType;
}

QByteArray ZDataToken::ToByteArray() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << m_dataSourceType << m_euid << m_dataSetID << m_unitType;
    return bytes;
}

bool ZDataToken::SetUnitType(int unitType)
{
    // An unchanged unit succeeds without asking the database, so setting -1 on a token whose unit
    // is -1 answers true.
    if (unitType == m_unitType)
        return true;
    if (!ZUnitsDatabase::AreUnitsConvertible(m_unitType, unitType))
        return false;
    m_unitType = unitType;
    return true;
}

void ZDataToken::SaveToXml(QDomElement& element) const
{
    element.setAttribute(EUIDAttribute, m_euid.toString());
    element.setAttribute(DataSetIDAttribute, m_dataSetID.toString());
    element.setAttribute(DataSourceTypeAttribute, m_dataSourceType);
    element.setAttribute(UnitTypeAttribute, m_unitType);
}

bool ZDataToken::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    m_euid = QUuid(element.attribute(EUIDAttribute));
    m_dataSetID = QUuid(element.attribute(DataSetIDAttribute));
    m_dataSourceType = element.attribute(DataSourceTypeAttribute).toUInt();
    m_unitType = element.attribute(UnitTypeAttribute).toInt();
    return true;
}
