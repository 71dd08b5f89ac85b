#pragma once

#include "data/datasets/IDataRead.h"
#include "data/datasets/IFullReplayDataReadAccess.h"
#include "data/datasets/ZDataSetLock.h"
#include "data/measurements/video/ZVideoSetBase.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtXml/QDomElement>

#include <atomic>
#include <memory>

class IDataStorage;

namespace ZData {
class IDataReplayControl;
class IVideoSnapshotDataSource;
class ZDataReplayTimeUpdatedEventArgs;
}  // namespace ZData

// The still pictures of one run as a column: the picture file names (in
// the staging "images" folder) are the dependent texts, the times they were
// taken the independent values. During a replay of the run a timed fill
// holds the pictures back and lets readers see them as the replay clock
// passes their times; the full-replay face reads past that limit.
//
// Its own recursive read-write lock guards both storages, the readable
// count and the replay time, so pictures may be added from another thread
// than the readers'. Notices are raised after the lock is released.
class ZVideoSnapshotSet : public ZVideoSetBase, public ZData::IDataRead {
public:
    // Takes both storages from the repository (none without one).
    ZVideoSnapshotSet(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType, bool readOnly,
                      ZData::IVideoSnapshotDataSource* owner);
    ~ZVideoSnapshotSet() override;

    // Appends a picture; a name the staging "images" folder would refuse is
    // logged and not added.
    bool AddSnapshot(double time, const QString& fileName);
    // Readers then see only the pictures the clock has passed; nothing for
    // a null clock or while a fill runs.
    void StartTimedFill(ZData::IDataReplayControl* clock);
    void EndTimedFill();
    ZData::IFullReplayDataReadAccess* GetFullReplayAccess() { return &m_fullReplay; }

    // ---- ZData::IDataInfo ----
    ZData::IDataRead* GetDataRead() override { return this; }
    bool IsReplayLimited() const override { return m_timedFillActive; }

    // ---- ZData::IDataRead ----
    ZData::IDataInfo* GetDataInfo() override { return this; }
    unsigned GetSampleCount() const override;
    unsigned GetCommittedSampleCount() const override { return 0; }
    void GetSampleCounts(unsigned&, unsigned&) const override {}
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValue(unsigned, ZDataValue&) const override { return ZDataResultCode::InvalidOperation; }
    ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                           QVector<ZStringDataValue>& texts) const override;
    ZDataResultCode GetDependentValues(unsigned, unsigned&, QVector<ZDataValue>&) const override
    {
        return ZDataResultCode::InvalidOperation;
    }
    ZDataResultCode IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const override;
    // The picture taken at exactly that time, past any fill limit.
    ZDataResultCode FindIndexForValueText(const ZDataValue& time, unsigned& index,
                                          ZStringDataValue& text) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue&, unsigned&, ZDataValue&) const override
    {
        return ZDataResultCode::InvalidOperation;
    }
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue&) const override { return ZDataResultCode::InvalidOperation; }
    ZDataResultCode GetLastStoredValueText(ZStringDataValue&) const override
    {
        return ZDataResultCode::InvalidOperation;
    }
    ZDataResultCode GetLastStoredValue(ZDataValue&) const override { return ZDataResultCode::InvalidOperation; }
    ZDataResultCode GetDataExtent(ZDataValue&) const override { return ZDataResultCode::InvalidOperation; }
    ZDataResultCode LookUpValue(const ZDataValue&, ZDataValue&) const override
    {
        return ZDataResultCode::TextReadNotSupported;
    }
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // While a fill runs, an index the readers cannot see becomes NoIndex
    // when rounding up, else the last visible index.
    unsigned FindNearestIndex(const ZDataValue& time, bool roundUp, bool mustBeInside) const override;
    // No fill limit.
    unsigned FindValue(const ZDataValue& time) const override;
    void TransformValue(ZDataValue&) const override {}
    ZDataResultCode GetOffsetTimeValue(unsigned index, ZDataValue& value) const override
    {
        return GetIndependentValue(index, value);
    }

    // "Name", "VideoSnapshotSetID", "VideoSnapshotSetDataGroupNumber",
    // "VideoSnapshotSetReadOnly", the two storage children,
    // "VideoSnapshotSetSyncOffset" (unless 0) and "DataSymbol".
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

private:
    // Reads past the fill limit.
    class FullReplayFace final : public ZData::IFullReplayDataReadAccess {
    public:
        explicit FullReplayFace(const ZVideoSnapshotSet& set) : m_set(set) {}
        unsigned GetSampleCount() const override;
        ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
        ZDataResultCode GetDependentValue(unsigned, ZDataValue&) const override
        {
            return ZDataResultCode::TextReadNotSupported;
        }
        ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                               QVector<ZStringDataValue>& texts) const override;
        ZDataResultCode GetDependentValues(unsigned, unsigned&, QVector<ZDataValue>&) const override
        {
            return ZDataResultCode::TextReadNotSupported;
        }
        ZDataResultCode FindIndexForValue(const ZDataValue&, unsigned&, ZDataValue&) const override
        {
            return ZDataResultCode::TextReadNotSupported;
        }
        ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
        ZDataResultCode GetIndependentValues(unsigned, unsigned&, QVector<ZDataValue>&) const override
        {
            return ZDataResultCode::TextReadNotSupported;
        }

    private:
        const ZVideoSnapshotSet& m_set;
    };

    // Under the read lock held by the caller.
    unsigned StoredCount() const;
    unsigned ReadableCount() const;
    // Reads up to the limit.
    ZDataResultCode TextAt(unsigned index, unsigned limit, ZStringDataValue& text) const;
    ZDataResultCode TextsFrom(unsigned first, unsigned limit, unsigned& count, QVector<ZStringDataValue>& texts) const;
    ZDataResultCode TimeAt(unsigned index, unsigned limit, ZDataValue& value) const;
    bool HasStorages() const { return m_fileNames && m_times; }
    // The stored time at the index, when it is a plain real value.
    bool CountingTime(unsigned index, double& time) const;
    void StopFollowingClock();
    void OnReplayTimeUpdated(ZData::IDataReplayControl&, ZData::ZDataReplayTimeUpdatedEventArgs& args);
    void RaiseChanged(qint32 first, qint32 last, qint32 kind, bool added, bool timedFill);
    void RemoveFiles() const;
    // A storage read from the child, or the old one when there is no child.
    template <class Storage>
    static void LoadStorage(const QDomElement& element, const QString& tag, std::unique_ptr<IDataStorage>& storage);

    FullReplayFace m_fullReplay{*this};
    // Read by the readers of any thread.
    std::atomic<bool> m_timedFillActive{false};
    // The data sets' recursive lock, which ThreadSanitizer sees.
    mutable ZDataSetLock m_lock;
    ZData::IDataReplayControl* m_replayClock = nullptr;
    unsigned m_readableCount = 0;
    ZDataValue m_replayTime;
    std::unique_ptr<IDataStorage> m_fileNames;
    std::unique_ptr<IDataStorage> m_times;
};
