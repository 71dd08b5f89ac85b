#pragma once

#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QUuid>

class IRecoverableConditionDataSourceListenerOwner;

namespace Conditions {
class ICondition;
}  // namespace Conditions

namespace ZData {
class IDataSource;
class IRepository;
class ZDataSourceDeletedEventArgs;
class ZDataSourceUndeletedEventArgs;
}  // namespace ZData

// One deletion of a condition's watched column, on the condition's recovery
// stack: the condition's test settings at that moment, given back when the
// deletion is undone. A final destruction of the column makes it forget the
// id. Only the stack's top listener listens.
class ZRecoverableConditionDataSourceListener final : public ZEventHandlerHost {
public:
    ZRecoverableConditionDataSourceListener(const QUuid& source, IRecoverableConditionDataSourceListenerOwner* owner);
    ~ZRecoverableConditionDataSourceListener() override;
    ZRecoverableConditionDataSourceListener(const ZRecoverableConditionDataSourceListener&) = delete;
    ZRecoverableConditionDataSourceListener& operator=(const ZRecoverableConditionDataSourceListener&) = delete;

    void TakeSnapshot(const Conditions::ICondition& condition);
    // On the source's deletion and undeletion; nothing for no source.
    void Subscribe(ZData::IDataSource* source);
    // Finds the source live or deleted and listens to it again.
    void Resubscribe();
    void Unsubscribe();

    bool IsSubscribed() const { return m_subscribed; }
    QUuid GetSourceId() const { return m_sourceId; }

private:
    ZData::IDataSource* FindSource() const;
    void OnDataSourceDeleted(ZData::IDataSource& source, ZData::ZDataSourceDeletedEventArgs& args);
    void OnDataSourceUndeleted(ZData::IDataSource& source, ZData::ZDataSourceUndeletedEventArgs& args);

    bool m_subscribed = false;
    QUuid m_sourceId;
    int m_behavior = 0;
    double m_threshold = 0.0;
    bool m_keepPreData = false;
    double m_dataLength = 0.0;
    IRecoverableConditionDataSourceListenerOwner* m_owner;
};
