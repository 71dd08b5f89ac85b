/*
 * Writes a measurement's group number, its two flags, its data sets and its snapshot counters to a
 * DOM element, and reads them back. Both directions run the ZDataSource part first, then the
 * attributes, then the child elements. A failed source part ends a load before this class's own
 * members change. After that point a load replaces the data sets and both snapshot maps instead of
 * merging into them.
 */
#include "data/measurements/base/ZDataMeasurement.h"

#include "core/support/XmlAttributes.h"
#include "data/datasets/ZDataSet.h"

#include <QtCore/QDebug>
#include <QtXml/QDomDocument>

namespace {
const QString kDataGroupAttribute = QStringLiteral("DataGroup");
const QString kNeverPreviewsAttribute = QStringLiteral("DataMeasNeverPreviews");
const QString kExpectsFramedDataAttribute = QStringLiteral("DataMeasExpectsFramedData");
const QString kDataSetTag = QStringLiteral("DataSet");
const QString kScopeSnapshotMapTag = QStringLiteral("NextScopeSnapshotMap");
const QString kFftSnapshotMapTag = QStringLiteral("NextFFTSnapshotMap");
const QString kSnapshotElementTag = QStringLiteral("NextSnapshotElement");
const QString kKeyTypeAttribute = QStringLiteral("KeyDataGroupType");
const QString kKeyNumberAttribute = QStringLiteral("KeyDataGroupNumber");
const QString kNumberAttribute = QStringLiteral("DataGroupNumber");

// Snapshot numbers travel as unsigned 32-bit decimals, so negative group
// numbers survive (-4 is written 4294967292).
QString UnsignedText(int value)
{
    return QString::number(static_cast<quint32>(value));
}

int FromUnsignedText(const QString& text)
{
    // Text that is missing or not a number gives 0, because toUInt answers 0 on failure.
    // 4294967292 wraps back to -4.
    return static_cast<int>(text.toUInt());
}
}  // namespace

bool ZDataMeasurement::IsSaveable(const ZDataSet& dataSet)
{
    // Either test alone keeps a data set out: the monitor data set by its id, whatever its group
    // type, and others by their group type.
    return dataSet.GetDataSetID() != MonitorDataSetID && dataSet.GetDataGroupType() != UnsavedGroupType;
}

void ZDataMeasurement::SaveToXml(QDomElement& element) const
{
    ZDataSource::SaveToXml(element);
    element.setAttribute(kDataGroupAttribute, QString::number(m_dataGroup));
    WriteBoolAttribute(element, kNeverPreviewsAttribute, m_neverPreviews);
    WriteBoolAttribute(element, kExpectsFramedDataAttribute, m_expectsFramedData);
    if (SavesDataSets()) {
        QList<QUuid> ids;
        GetDataSetIDsOfGroupType(ids, AllDataSetsFilter);
        // QDomDocument is a handle to shared data, so this copy creates the children in the same
        // document that owns the element.
        QDomDocument document = element.ownerDocument();
        for (const QUuid& id : std::as_const(ids)) {
            // The pointer is dereferenced directly, so each listed id has to be a key of
            // m_dataSets.
            const ZDataSet* dataSet = m_dataSets.value(id);
            if (!IsSaveable(*dataSet))
                continue;
            QDomElement child = document.createElement(kDataSetTag);
            dataSet->SaveToXml(child);
            element.appendChild(child);
        }
    }
    SaveSnapshotMaps(element);
}

bool ZDataMeasurement::LoadFromXml(const QDomElement& element)
{
    if (!ZDataSource::LoadFromXml(element))
        return false;
    m_dataGroup = element.attribute(kDataGroupAttribute).toInt();
    // Both flags start from false, so a flag that the readers leave alone does not keep its value
    // from before the load.
    m_neverPreviews = false;
    m_expectsFramedData = false;
    ReadBoolAttribute(element, kNeverPreviewsAttribute, m_neverPreviews);
    ReadBoolAttribute(element, kExpectsFramedDataAttribute, m_expectsFramedData);
    // Has to come before the loop, which adds the loaded data sets to the same collection.
    DeleteAllDataSets();
    for (QDomElement child = element.firstChildElement(kDataSetTag); !child.isNull();
         child = child.nextSiblingElement(kDataSetTag)) {
        // A data set read only in part keeps what it could read.
        auto* dataSet = new ZDataSet(this);
        if (!dataSet->LoadFromXml(child))
            qWarning().noquote() << QStringLiteral("ZDataMeasurement::LoadFromXml: data set %1 of %2 read in part")
                                        .arg(dataSet->GetDataSetID().toString(), GetEUID().toString());
        // Runs after the read, so the data set joins the collection with the id it has by then,
        // and it joins even when the read was partial.
        AddDataSetInternal(dataSet);
    }
    LoadSnapshotMaps(element);
    return true;
}

void ZDataMeasurement::SaveSnapshotMaps(QDomElement& element) const
{
    SaveSnapshotMap(element, kScopeSnapshotMapTag, m_nextScopeSnapshotNumbers);
    SaveSnapshotMap(element, kFftSnapshotMapTag, m_nextFftSnapshotNumbers);
}

void ZDataMeasurement::LoadSnapshotMaps(const QDomElement& element)
{
    LoadSnapshotMap(element, kScopeSnapshotMapTag, m_nextScopeSnapshotNumbers);
    LoadSnapshotMap(element, kFftSnapshotMapTag, m_nextFftSnapshotNumbers);
}

void ZDataMeasurement::SaveSnapshotMap(QDomElement& parent, const QString& tag, const QMap<GroupKey, int>& map)
{
    // An empty map leaves no element behind. Loading clears the map first, so it comes back empty
    // all the same.
    if (map.isEmpty())
        return;
    QDomDocument document = parent.ownerDocument();
    QDomElement mapElement = document.createElement(tag);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QDomElement entry = document.createElement(kSnapshotElementTag);
        entry.setAttribute(kKeyTypeAttribute, UnsignedText(it.key().first));
        entry.setAttribute(kKeyNumberAttribute, UnsignedText(it.key().second));
        entry.setAttribute(kNumberAttribute, UnsignedText(it.value()));
        mapElement.appendChild(entry);
    }
    parent.appendChild(mapElement);
}

void ZDataMeasurement::LoadSnapshotMap(const QDomElement& parent, const QString& tag, QMap<GroupKey, int>& map)
{
    map.clear();
    // Without the tag this is a null element, whose first child is null too; the loop then never
    // runs and the map stays empty.
    const QDomElement mapElement = parent.firstChildElement(tag);
    for (QDomElement entry = mapElement.firstChildElement(kSnapshotElementTag); !entry.isNull();
         entry = entry.nextSiblingElement(kSnapshotElementTag)) {
        const GroupKey key(FromUnsignedText(entry.attribute(kKeyTypeAttribute)),
                           FromUnsignedText(entry.attribute(kKeyNumberAttribute)));
        // When two entries carry the same key, the later one replaces the earlier.
        map.insert(key, FromUnsignedText(entry.attribute(kNumberAttribute)));
    }
}
