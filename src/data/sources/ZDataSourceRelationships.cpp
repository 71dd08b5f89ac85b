#include "data/sources/ZDataSource.h"

#include "core/events/ZDelegate.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"

namespace {

using ZData::IDataSource;

using RelationshipList = QList<ZDataSourceRelationship>;

// Takes every relationship to the column out of the list, appending it to
// target unless that is null; answers whether any was found.
bool TakeRelationships(RelationshipList& list, const QUuid& relatedId, RelationshipList* target)
{
    bool found = false;
    for (auto it = list.begin(); it != list.end();) {
        if (it->RelationshipDataSourceID != relatedId) {
            ++it;
            continue;
        }
        if (target != nullptr)
            target->append(*it);
        it = list.erase(it);
        found = true;
    }
    return found;
}

// The related EUIDs of the relationships that pass the test, in order.
template <class Test>
QList<QUuid> RelatedIds(const RelationshipList& list, const Test& test)
{
    QList<QUuid> ids;
    for (const ZDataSourceRelationship& relationship : list) {
        if (test(relationship))
            ids.append(relationship.RelationshipDataSourceID);
    }
    return ids;
}

using DeletedDelegate =
    ZTwoArgDelegate<ZDataSource, ZDataSource, IDataSource&, ZData::ZDataSourceDeletedEventArgs&>;
using UndeletedDelegate =
    ZTwoArgDelegate<ZDataSource, ZDataSource, IDataSource&, ZData::ZDataSourceUndeletedEventArgs&>;

}  // namespace

void ZDataSource::AddRelationship(int type, int relatedSourceType, const QUuid& relatedId)
{
    const ZDataSourceRelationship relationship{type, relatedSourceType, relatedId};
    if (m_relationships.contains(relationship))
        return;
    m_relationships.append(relationship);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    // A second subscription of the same handler is ignored by the event.
    if (IDataSource* related = repository->GetDataSource(relatedId))
        related->DataSourceDeleted.AddHandler(DeletedDelegate(this, &ZDataSource::OnRelatedSourceDeleted));
}

QList<QUuid> ZDataSource::GetRelatedSourceIDs(int type, int relatedSourceType) const
{
    return RelatedIds(m_relationships, [&](const ZDataSourceRelationship& relationship) {
        return relationship.RelationshipType == type && relationship.RelationshipDataSourceType == relatedSourceType;
    });
}

QList<QUuid> ZDataSource::GetRelatedSourceIDsOfType(int type, bool deleted) const
{
    return RelatedIds(deleted ? m_deletedRelationships : m_relationships,
                      [&](const ZDataSourceRelationship& relationship) { return relationship.RelationshipType == type; });
}

void ZDataSource::OnRelatedSourceDeleted(IDataSource& source, ZData::ZDataSourceDeletedEventArgs& args)
{
    // Every relationship to the column follows it: the handler runs once per
    // deletion however many relationships name the column.
    const QUuid relatedId = source.GetEUID();
    if (!args.keptForUndelete) {
        TakeRelationships(m_relationships, relatedId, nullptr);
        TakeRelationships(m_deletedRelationships, relatedId, nullptr);
        return;
    }
    if (TakeRelationships(m_relationships, relatedId, &m_deletedRelationships))
        source.DataSourceUndeleted.AddHandler(UndeletedDelegate(this, &ZDataSource::OnRelatedSourceUndeleted));
}

void ZDataSource::OnRelatedSourceUndeleted(IDataSource& source, ZData::ZDataSourceUndeletedEventArgs&)
{
    TakeRelationships(m_deletedRelationships, source.GetEUID(), &m_relationships);
    source.DataSourceUndeleted.RemoveHandler(UndeletedDelegate(this, &ZDataSource::OnRelatedSourceUndeleted));
}
