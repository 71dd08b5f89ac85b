/*
 * Saving writes one child element per persistent data set: one stored in full carries its values,
 * a computed one only its attributes and, if edited, its transactions. Loading replaces the
 * current data sets with those read. Computed ones start on new caches, and their edits wait in
 * m_pendingTransactions until a recompute supplies the values. Saving before that recompute takes
 * the edits from there, so they survive a load followed directly by a save.
 */
#include "data/calculated/ZCalculationMeasurement.h"

#include "data/calculated/CalculatedXmlNames.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetTransaction.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"

#include <QtCore/QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <memory>

namespace Names = CalculatedXmlNames;

namespace {

constexpr double LoadedCacheEpsilon = 1e-9;

// A data set whose id cannot be read would share the null id with every
// other such data set and take its place; it gets an id of its own instead.
QDomElement WithUsableId(const QDomElement& element, const QString& owner)
{
    // A missing attribute and a malformed one both parse to the null id, so this one test covers
    // both.
    if (!QUuid(element.attribute(Names::DataSetID)).isNull())
        return element;
    // QDomElement is a shared handle, so setting the id on it directly would alter the caller's
    // document. The deep clone keeps the child elements, including the transactions, but has no
    // siblings; the loading loops therefore step on from the original element.
    QDomElement copy = element.cloneNode(true).toElement();
    const QUuid id = QUuid::createUuid();
    copy.setAttribute(Names::DataSetID, id.toString());
    qWarning().noquote() << QStringLiteral("ZCalculationMeasurement::LoadFromXml: %1: a data set without a readable "
                                           "\"DataSetID\" gets the id %2")
                                .arg(owner, id.toString());
    return copy;
}

}  // namespace

void ZCalculationMeasurement::SaveToXml(QDomElement& element) const
{
    ZDataSource::SaveToXml(element);
    element.setAttribute(Names::DataGroup, QString::number(GetDataGroup()));
    element.setAttribute(Names::IndependentType, QString::number(m_measurementIndVarType));
    QDomDocument document = element.ownerDocument();
    for (auto it = DataSets().cbegin(); it != DataSets().cend(); ++it) {
        const ZDataSet& dataSet = *it.value();
        if (!IsPersistentDataSet(dataSet))
            continue;
        // A data set without an entry in the map counts as Computed and is saved without
        // transactions.
        const int type = m_calcDataTypes.value(it.key(), Computed);
        if (type == StoredInFull) {
            QDomElement child = document.createElement(Names::StoredDataSet);
            dataSet.SaveToXml(child);
            child.setAttribute(Names::CalcDataType, QString::number(type));
            element.appendChild(child);
        } else if (type <= ComputedAndEdited) {
            QDomElement child = document.createElement(Names::ComputedDataSet);
            dataSet.SaveAttributes(child);
            if (type == ComputedAndEdited) {
                // Written even when there are no edits to put in it, because the presence of this
                // element is what makes LoadComputedDataSet mark the data set as
                // ComputedAndEdited.
                QDomElement transactions = document.createElement(Names::Transactions);
                // After a load the edits wait for the recompute here.
                const auto held = m_pendingTransactions.find(it.key());
                dataSet.SaveTransactions(transactions,
                                         held != m_pendingTransactions.end() ? held->second.get() : nullptr);
                child.appendChild(transactions);
            }
            element.appendChild(child);
        }
    }
    SaveSnapshotMaps(element);
}

bool ZCalculationMeasurement::LoadFromXml(const QDomElement& element)
{
    if (!ZDataSource::LoadFromXml(element))
        return false;
    // toInt yields 0 for a missing or unreadable attribute, here and for the next one, and the
    // load goes on.
    SetDataGroup(element.attribute(Names::DataGroup).toInt());
    m_measurementIndVarType = element.attribute(Names::IndependentType).toInt();
    // Subscriptions are switched off by id while the data sets still exist; the call after the
    // loop deletes them.
    for (const QUuid& id : DataSets().keys())
        SubscribeDataSet(id, false);
    DeleteAllDataSets();
    for (QDomElement child = element.firstChildElement(Names::ComputedDataSet); !child.isNull();
         child = child.nextSiblingElement(Names::ComputedDataSet)) {
        const QUuid id(child.attribute(Names::DataSetID));
        // Reserved ids are compared before WithUsableId comes in, so only ordinary data sets can
        // be given a new id.
        if (id == FirstAggregateDataSetID)
            LoadReservedDataSet(child, true);
        else if (id == SecondAggregateDataSetID)
            LoadReservedDataSet(child, false);
        else
            LoadComputedDataSet(WithUsableId(child, GetLongName()));
    }
    // A second pass, so stored data sets are added after all computed ones, whatever their order
    // in the element.
    for (QDomElement child = element.firstChildElement(Names::StoredDataSet); !child.isNull();
         child = child.nextSiblingElement(Names::StoredDataSet))
        LoadStoredDataSet(WithUsableId(child, GetLongName()));
    LoadSnapshotMaps(element);
    return true;
}

void ZCalculationMeasurement::LoadComputedDataSet(const QDomElement& attributes)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr) {
        qWarning().noquote() << "ZCalculationMeasurement::LoadComputedDataSet: no repository makes the storages";
        return;
    }
    IDataStorage* independent =
        repository->CreateDataCache(GetValueType(), 0, LoadedCacheEpsilon, true, false);
    IDataStorage* dependent = repository->CreateDataCache(GetValueType(), 0, LoadedCacheEpsilon, true, false);
    // Either cache may be missing on its own; deleting a null pointer does nothing, so both can be
    // released without a check.
    if (independent == nullptr || dependent == nullptr) {
        delete independent;
        delete dependent;
        qWarning().noquote() << "ZCalculationMeasurement::LoadComputedDataSet: no storages for a data set of"
                             << GetLongName();
        return;
    }
    auto* dataSet = new ZDataSet(QUuid(), 0, GetDataGroup(), true, RowIndexIndependent, independent, dependent, this);
    // The data set is built with a null id and gets its own from the attributes, so this must come
    // before it is added and used as a key below.
    dataSet->LoadAttributes(attributes);
    const QDomElement transactions = attributes.firstChildElement(Names::Transactions);
    if (!transactions.isNull())
        dataSet->LoadTransactions(transactions);
    AddLoadedDataSet(dataSet);
    if (transactions.isNull())
        return;
    // Saved with its edits, it is saved with them again.
    m_calcDataTypes[dataSet->GetDataSetID()] = ComputedAndEdited;
    // The values come from the recompute; the edits wait for it.
    auto holder = std::make_unique<ZDataSetTransactions>();
    // Moves the edits just loaded out of the data set into the holder, where SaveToXml also looks
    // for them.
    dataSet->TakeTransactions(*holder);
    m_pendingTransactions[dataSet->GetDataSetID()] = std::move(holder);
}

void ZCalculationMeasurement::LoadStoredDataSet(const QDomElement& element)
{
    auto* dataSet = new ZDataSet(this);
    // A partial read is only logged; the data set is still added with what could be read.
    if (!dataSet->LoadFromXml(element))
        qWarning().noquote() << QStringLiteral("ZCalculationMeasurement::LoadStoredDataSet: data set %1 of %2 read "
                                               "in part")
                                    .arg(dataSet->GetDataSetID().toString(), GetLongName());
    bool readable = false;
    const int type = element.attribute(Names::CalcDataType, QStringLiteral("1")).toInt(&readable);
    // Without the attribute the default text "1" is parsed and used as the type; only text that is
    // present but not a number, such as "abc", ends up as ComputedAndEdited.
    m_calcDataTypes[dataSet->GetDataSetID()] = readable ? type : ComputedAndEdited;
    AddLoadedDataSet(dataSet);
}

void ZCalculationMeasurement::AddLoadedDataSet(ZDataSet* dataSet)
{
    // Subscribing goes by id, so the data set is added first.
    AddDataSetInternal(dataSet);
    SubscribeDataSet(dataSet->GetDataSetID(), true);
}
