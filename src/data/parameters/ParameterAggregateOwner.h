#pragma once

#include "data/parameters/IAggregateDataSetOwner.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

class QDomElement;
class ZAggregateDataSet;
class ZDataMeasurement;

// The aggregate data sets (group type 13) of the parameter columns, plain
// (1014, 1015) and computed (1016, 1017): made, numbered, edited, saved and
// loaded alike. The column says which it is, how its own data sets join it
// and whether it gathers trials.
class ParameterAggregateOwner : public ZData::IAggregateDataSetOwner {
public:
    static constexpr int AggregateGroupType = 13;

    // The next group number; the empty token when none could be made.
    ZDataToken CreateAggregateDataSet(const QUuid& id, bool flag) override;
    // Deleted for good.
    ZDataResultCode DeleteAggregateDataSet(const QUuid& id) override;
    ZDataResultCode SetAggregateRowPerRun(const QUuid& id, bool oneRowPerRun) override;
    ZDataResultCode AddToAggregate(const QUuid& id, const QUuid& member) override;
    ZDataResultCode AddListToAggregate(const QUuid& id, const QList<QUuid>& members) override;
    ZDataResultCode AddGroupToAggregate(const QUuid& id, int groupType) override;
    ZDataResultCode RemoveFromAggregate(const QUuid& id, const QUuid& member, bool keep) override;
    ZDataResultCode RemoveListFromAggregate(const QUuid& id, const QList<QUuid>& members, bool keep) override;
    ZDataResultCode ClearAggregate(const QUuid& id) override;
    ZDataResultCode RestoreToAggregate(const QUuid& id, const QUuid& member) override;
    ZDataResultCode RefreshInAggregate(const QUuid& id, const QUuid& member) override;
    ZDataResultCode SetAggregateNotSaved(const QUuid& id, bool notSaved) override;
    ZDataResultCode AggregateContains(const QUuid& id, const QUuid& member) override;
    ZDataResultCode SetAggregateMembers(const QUuid& id, const QList<QUuid>& members) override;

    // The highest group number given to an aggregate so far.
    int GetAggregateGroupCount() const { return m_groupCount; }
    // Not filled, not added; a null id takes a new one.
    ZAggregateDataSet* MakeAggregate(const QUuid& id, int groupNumber, bool flag);

protected:
    ParameterAggregateOwner() = default;
    ~ParameterAggregateOwner() override = default;

    virtual ZDataMeasurement& AggregateColumn() = 0;
    virtual const ZDataMeasurement& AggregateColumn() const = 0;
    virtual int AggregateSourceType() const = 0;
    // Trial columns gather every trial for AddGroupToAggregate.
    virtual bool GathersTrials() const = 0;
    virtual void AddOwnAggregate(ZAggregateDataSet* aggregate) = 0;

    // One "DataSet" child per regular aggregate, in group-number order.
    void SaveAggregates(QDomElement& element) const;
    // Every readable "DataSet" child joins, the group count following.
    void LoadAggregates(const QDomElement& element);

private:
    ZAggregateDataSet* FindAggregate(const QUuid& id) const;

    int m_groupCount = 0;
};
