#pragma once

#include "data/measurements/video/ZVideoSetBase.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QUuid>
#include <QtCore/QVector>

namespace ZData {
class IDataInfo;
class ZDataSetAddedEventArgs;
class ZDataSetDeletedEventArgs;
class ZDataSetUndeletedEventArgs;
}  // namespace ZData

// The sets of a video column: the live ones keyed by data-set id (the
// run's id), those deleted for undo (newest last), and the set being
// recorded, which may not be live yet. The collection owns them all and
// decides their files' fate when it destroys one: the user's deletion for
// good and a discarded recording remove the files; emptying the column
// (destruction, loading) leaves them to the staging area; a set refused for
// an id already held never touches the files, which the held set names too.
//
// Data-set records carry no set pointer where the record's type is the run
// data set's: listeners go by the id.
class ZVideoSetCollection {
public:
    // The column's announcements.
    class Announcer {
    public:
        virtual void AnnounceAdded(ZData::ZDataSetAddedEventArgs& args) = 0;
        virtual void AnnounceDeleted(ZData::ZDataSetDeletedEventArgs& args) = 0;
        // A kept set purged from the undo list: heard on the video face only.
        virtual void AnnouncePurged(ZData::ZDataSetDeletedEventArgs& args) = 0;
        virtual void AnnounceUndeleted(ZData::ZDataSetUndeletedEventArgs& args) = 0;

    protected:
        ~Announcer() = default;
    };

    explicit ZVideoSetCollection(Announcer& announcer) : m_announcer(announcer) {}
    ZVideoSetCollection(const ZVideoSetCollection&) = delete;
    ZVideoSetCollection& operator=(const ZVideoSetCollection&) = delete;
    // Frees what is left without announcing it; files follow the staging area.
    ~ZVideoSetCollection();

    // Makes the set live and announces it; null is ignored. A set whose id
    // is already live is refused and destroyed (unless it is that very set).
    // Answers whether the set is live now.
    bool Add(ZVideoSetBase* set);
    // Kept: into the undo list; else destroyed with its files. An id only
    // in the undo list is purged (kept false). LatestDataSetID names the
    // newest set.
    void Delete(const QUuid& id, bool keepForUndelete);
    void Undelete(const QUuid& id);
    // Every set goes, announced, the undo list first; files follow the
    // staging area.
    void DeleteAll();

    // The id of the set with the highest group number; null without sets.
    QUuid GetLatestID() const;
    // LatestDataSetID first stands for GetLatestID; null for the null id.
    ZVideoSetBase* GetByID(const QUuid& id) const;
    // As GetByID, but the null id is a key like any other.
    ZVideoSetBase* Get(const QUuid& id) const;
    ZVideoSetBase* FindByGroup(int dataGroupType, int dataGroupNumber) const;
    // Every live set by group number, ascending.
    void ListByNumber(QList<ZData::IDataInfo*>& sets) const;
    // By the monitor filters of the measurement face.
    void ListIDs(QList<QUuid>& ids, int filter) const;
    int Count() const { return m_sets.size(); }
    bool IsEmpty() const { return m_sets.isEmpty(); }
    bool Contains(const QUuid& id) const { return m_sets.contains(id); }

    ZVideoSetBase* GetRecordingSet() const { return m_recordingSet; }
    // A recording set that was never made live is discarded first.
    void SetRecordingSet(ZVideoSetBase* set);
    // The recording set when it is live; a set that never became live is
    // discarded with its files. No recording set afterwards.
    ZVideoSetBase* FinishRecording();

private:
    void Delete(const QUuid& id, bool keepForUndelete, ZVideoSetBase::FileDisposal disposal);
    void Destroy(ZVideoSetBase* set, ZVideoSetBase::FileDisposal disposal);
    QUuid Resolve(const QUuid& id) const;
    bool IsLive(const ZVideoSetBase* set) const;

    Announcer& m_announcer;
    QMap<QUuid, ZVideoSetBase*> m_sets;
    QVector<ZVideoSetBase*> m_deletedSets;
    ZVideoSetBase* m_recordingSet = nullptr;
};
