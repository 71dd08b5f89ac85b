#pragma once

#include "data/datasets/ZDataSet.h"
#include "data/parameters/ParameterRows.h"
#include "data/values/ZDataResultCode.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

namespace ZData {
class IDataInfo;
class IDataMeasurement;
class IDataRead;
}  // namespace ZData

// A data set of a parameter column (group type 13) that gathers the rows of
// other data sets of the same column, its members: per-trial data sets of a
// run-parameter column, or trials of a trial-parameter column. It stores
// only references, so its rows show the current parameter values. Each
// member gives one block of rows; the blocks follow the members, which are
// kept in ascending data-group number. Only the member list is saved.
//
// Results: NoError; NoDataConnection without an owning column;
// AggregateDataSetNotFound (15) for an id that is not a member (or not
// among the removed members), or whose reader or description the owner
// lacks; otherwise the data set's edit results.
class ZAggregateDataSet final : public ZDataSet {
public:
    // As ZDataSet's; the owner gives group type 13 and its storages.
    using ZDataSet::ZDataSet;

    ZDataResultCode AddContainedDataSet(const QUuid& memberID);
    // Every trial of the manager, appended in one block (trial columns).
    ZDataResultCode AddAllTrials();
    bool ContainsDataSet(const QUuid& id) const { return m_members.contains(id); }
    // The rows stay as they are.
    void SetContainedDataSetIDs(const QList<QUuid>& ids) { m_members = ids; }
    const QList<QUuid>& GetContainedDataSetIDs() const { return m_members; }
    // Removes the member's block; a kept member can be restored.
    ZDataResultCode RemoveContainedDataSet(const QUuid& memberID, bool keep);
    ZDataResultCode RestoreContainedDataSet(const QUuid& memberID);
    // Every row and member goes; the removed members stay.
    ZDataResultCode RemoveAllContainedDataSets();
    // With one row per run: the member's block follows its trial's runs.
    ZDataResultCode UpdateContainedDataSet(const QUuid& memberID);
    // A change rebuilds every block.
    void SetOneRowPerRun(bool oneRowPerRun);
    bool IsOneRowPerRun() const { return m_oneRowPerRun; }
    void SetNotSaved(bool notSaved) { m_notSaved = notSaved; }
    bool IsNotSaved() const { return m_notSaved; }
    void SetCreationFlag(bool flag) { m_creationFlag = flag; }

    // The creation flag.
    bool IsDataAvailable() const override { return m_creationFlag; }
    // False with the not-saved flag.
    bool IsRegularDataSet() const override;
    ZAggregateDataSet* AsAggregateDataSet() override { return this; }

    // The data set's attributes and one "ContainedDataSetID" per member.
    void SaveToXml(QDomElement& element) const override;
    // The attributes, then the members again in document order, which
    // rebuilds the rows; members the owner lacks are dropped.
    bool LoadFromXml(const QDomElement& element) override;

private:
    // The owner's reader and description of a member.
    struct Member {
        ZData::IDataRead* read = nullptr;
        ZData::IDataInfo* info = nullptr;
        bool IsFound() const { return read != nullptr && info != nullptr; }
    };

    ZData::IDataMeasurement* Owner();
    int OwnerSourceType();
    bool IsTrialOwner();
    Member FindMember(const QUuid& id);
    ParameterRows BuildRows(int groupNumber);
    int FindInsertPosition(int groupNumber);
    unsigned BlockSize(int position);
    unsigned CountRowsBefore(int position);
    unsigned CountRowsAfter(int position);
    ZDataResultCode DeleteRows(unsigned first, unsigned last);

    bool m_creationFlag = false;
    bool m_notSaved = false;
    bool m_oneRowPerRun = true;
    QList<QUuid> m_members;
    QList<QUuid> m_removedMembers;
};
