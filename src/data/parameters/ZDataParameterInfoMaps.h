#pragma once

#include "core/support/ISavable.h"
#include "data/parameters/ZDataParameterDataInfo.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

namespace ZData {
class IDataInfo;
class IDataParameterControl;
class IDataRead;
}  // namespace ZData

// The infos of one parameter column by row number: a live part for the rows
// that exist and a deleted part for rows deleted with keep-for-undelete.
// The map owns every info of both parts; an info is in one part at a time.
// Row looks-ups go through the current parameter manager.
template <class Info>
class ZParameterInfoMap : public ISavable {
public:
    ZParameterInfoMap() = default;
    ~ZParameterInfoMap() override;
    ZParameterInfoMap(const ZParameterInfoMap&) = delete;
    ZParameterInfoMap& operator=(const ZParameterInfoMap&) = delete;

    bool HasRow(uint number) const { return m_live.contains(number); }
    // Replaces what the number held (the caller deletes a replaced info);
    // answers whether the number was there.
    bool InsertInfo(uint number, Info* info);
    void GetRowNumbers(QList<int>& numbers) const;
    // From the deleted part into the live part; null when none.
    Info* TakeDeletedInfo(uint number);
    // Out of the live part (into the deleted part when kept); null when no
    // live info has that row id. The caller deletes an info not kept.
    Info* RemoveInfo(const QUuid& rowID, bool keep);
    Info* GetLiveInfo(uint number) const { return m_live.value(number, nullptr); }
    // The live info of the row with that id, or null.
    Info* FindByRowID(const QUuid& rowID) const;
    ZData::IDataRead* GetDataReadByRowID(const QUuid& rowID) const;
    // The largest number of the manager's rows that has a live info; 0 when
    // none.
    uint GetLatestRowNumber() const;
    // Of the latest row, for this map's group type only; else null.
    ZData::IDataRead* GetLatestDataRead(int groupType) const;
    QUuid GetLatestRowID() const;
    // Appended in ascending number.
    void GetRowIDs(QList<QUuid>& ids) const;
    void GetInfos(QList<ZData::IDataInfo*>& infos) const;
    QList<Info*> LiveInfos() const { return m_live.values(); }
    int GetLiveCount() const { return m_live.size(); }
    // The live info of the group, for this map's group type only.
    Info* FindByGroup(int type, uint number) const;

    // One element per live info in ascending number, with the row id and
    // the symbol (made now when it had none).
    void SaveToXml(QDomElement& element) const override;
    // Symbols of live infos only; other elements are skipped.
    bool LoadFromXml(const QDomElement& element) override;

protected:
    static ZData::IDataParameterControl* Manager();
    // The manager's row numbers of this map's kind, in the manager's order.
    virtual QVector<int> RowNumbers() const = 0;
    virtual uint RowNumberOf(const QUuid& rowID) const = 0;
    virtual QUuid RowIDOf(uint number) const = 0;
    virtual int GroupType() const = 0;
    virtual const QString& ElementTag() const = 0;
    virtual const QString& IDAttribute() const = 0;

private:
    QMap<uint, Info*> m_live;
    QMap<uint, Info*> m_deleted;
};

// The run infos of a parameter column.
class ZDataParameterMeasurementRunToDataInfoMap final : public ZParameterInfoMap<ZRunParameterDataInfo> {
public:
    ZRunParameterDataInfo* FindByRunID(const QUuid& runID) const { return FindByRowID(runID); }
    // An info for every run (but the monitor run) that has a value of the
    // parameter, or whose trial has one.
    void SyncRuns(ZData::IDataParameterReferenceMeasurementAccess* owner, const QUuid& parameterID);
    // Raises ZDataSetSingletonValueChanged on the owning column for the run
    // (group kind 1) or for every run of the trial (2048) that has an info.
    void NotifySingletonValueChanged(int groupKind, uint number) const;

protected:
    QVector<int> RowNumbers() const override;
    uint RowNumberOf(const QUuid& rowID) const override;
    QUuid RowIDOf(uint number) const override;
    int GroupType() const override { return 1; }
    const QString& ElementTag() const override;
    const QString& IDAttribute() const override;
};

// The trial infos of a trial-parameter column.
class ZDataParameterMeasurementTrialNumberToInfoMap final : public ZParameterInfoMap<ZTrialParameterTrialInfo> {
public:
    ZTrialParameterTrialInfo* FindByTrialID(const QUuid& trialID) const { return FindByRowID(trialID); }
    // An info for every trial that has a value of the parameter.
    void SyncTrials(ZData::IDataParameterReferenceMeasurementAccess* owner, const QUuid& parameterID);
    // Group kind 2048 only: the trial's info as both infos of the record.
    void NotifySingletonValueChanged(int groupKind, uint number) const;

protected:
    QVector<int> RowNumbers() const override;
    uint RowNumberOf(const QUuid& rowID) const override;
    QUuid RowIDOf(uint number) const override;
    int GroupType() const override { return 2048; }
    const QString& ElementTag() const override;
    const QString& IDAttribute() const override;
};
