#pragma once

#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

namespace ZData {

class IDataMeasurement;

// A parameter column's aggregate data sets (group type 13), each gathering
// the rows of other data sets of the column. An aggregate is named by its
// data-set id; NoDataParameterInformation (16) when the column has no
// aggregate of that id.
class IAggregateDataSetOwner {
public:
    virtual ~IAggregateDataSetOwner() = default;

    virtual IDataMeasurement* GetDataMeasurement() = 0;
    // A null id takes a new one; the empty token when none could be made.
    virtual ZDataToken CreateAggregateDataSet(const QUuid& id, bool flag) = 0;
    virtual ZDataResultCode DeleteAggregateDataSet(const QUuid& id) = 0;
    virtual ZDataResultCode SetAggregateRowPerRun(const QUuid& id, bool oneRowPerRun) = 0;
    virtual ZDataResultCode AddToAggregate(const QUuid& id, const QUuid& member) = 0;
    // The last failure, or NoError.
    virtual ZDataResultCode AddListToAggregate(const QUuid& id, const QList<QUuid>& members) = 0;
    // Every data set of that group type (trial columns: every trial).
    virtual ZDataResultCode AddGroupToAggregate(const QUuid& id, int groupType) = 0;
    virtual ZDataResultCode RemoveFromAggregate(const QUuid& id, const QUuid& member, bool keep) = 0;
    // TextReadNotSupported (17) for an empty list.
    virtual ZDataResultCode RemoveListFromAggregate(const QUuid& id, const QList<QUuid>& members, bool keep) = 0;
    virtual ZDataResultCode ClearAggregate(const QUuid& id) = 0;
    // A member removed with keep comes back.
    virtual ZDataResultCode RestoreToAggregate(const QUuid& id, const QUuid& member) = 0;
    // The member's block follows its current number of runs.
    virtual ZDataResultCode RefreshInAggregate(const QUuid& id, const QUuid& member) = 0;
    virtual ZDataResultCode SetAggregateNotSaved(const QUuid& id, bool notSaved) = 0;
    // NoError when it is a member.
    virtual ZDataResultCode AggregateContains(const QUuid& id, const QUuid& member) = 0;
    // Replaces the member list; the rows stay as they are.
    virtual ZDataResultCode SetAggregateMembers(const QUuid& id, const QList<QUuid>& members) = 0;
};

}  // namespace ZData
