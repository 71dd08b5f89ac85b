/*
 * Stores a run's pictures in two parallel storages, times and file names, where one index means
 * the same picture in both. During a timed fill m_readableCount limits what the ordinary readers
 * get by index; OnReplayTimeUpdated moves that limit up or down with the replay clock, and
 * EndTimedFill lifts it. FullReplayFace reads everything stored regardless of the limit. The
 * storages and the limit are guarded by m_lock, and DataChanged is raised only after the lock is
 * released, so listeners can read the set from their handlers.
 */
#include "data/measurements/video/ZVideoSnapshotSet.h"

#include "core/events/ZDelegate.h"
#include "core/files/ApplicationFolders.h"
#include "core/files/StagingFileResolver.h"
#include "core/support/NumberHelpers.h"
#include "core/support/XmlAttributes.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/measurements/base/IDataReplayControl.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/measurements/base/ZDataReplayTimeUpdatedEventArgs.h"
#include "data/measurements/video/IVideoSnapshotDataSource.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZStringCache.h"
#include "data/values/DataCodeNames.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

using ReplayDelegate = ZTwoArgDelegate<ZVideoSnapshotSet, ZVideoSnapshotSet, ZData::IDataReplayControl&,
                                       ZData::ZDataReplayTimeUpdatedEventArgs&>;

// The read-only flag is written too, so that recorded pictures stay
// read-only after a reload.
const ZVideoSetBase::XmlNames kXmlNames{QStringLiteral("VideoSnapshotSetID"),
                                         QStringLiteral("VideoSnapshotSetDataGroupNumber"),
                                         QStringLiteral("VideoSnapshotSetReadOnly"),
                                         QStringLiteral("VideoSnapshotSetSyncOffset"),
                                         "Suspicious Sync offset in ZVideoSnapshotSet::Save!!!"};
const QString kDependentTag = QStringLiteral("DependentStorageElement");
const QString kIndependentTag = QStringLiteral("IndependentStorageElement");
const QString kStorageTypeAttribute = QStringLiteral("StorageType");

constexpr int kTextKind = -1;
constexpr unsigned kCapacity = 50;
// Slack for comparing the replay time with the times of the first and last pictures, so that
// rounding does not count as having passed them.
constexpr double kTimeTolerance = 1e-9;

// Gives null when there is no repository, which is why the members test the storages before using
// them. The caller owns the result.
std::unique_ptr<IDataStorage> MakeStorage(int kind)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return nullptr;
    return std::unique_ptr<IDataStorage>(repository->CreateDataCache(kind, kCapacity, kEpsilon, false, false));
}

void SaveStorage(QDomElement& element, const QString& tag, const IDataStorage* storage)
{
    // A missing storage writes no element, and LoadStorage in turn leaves the present storage
    // alone when the element is missing.
    if (storage == nullptr)
        return;
    QDomElement child = AppendChildElement(element, tag);
    // The type is written for the record's sake only as far as LoadStorage goes: it chooses the
    // storage class by the tag, not by this attribute.
    child.setAttribute(kStorageTypeAttribute, QString::number(storage->GetStorageType()));
    storage->SaveToXml(child);
}

}  // namespace

ZVideoSnapshotSet::ZVideoSnapshotSet(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType, bool readOnly,
                                     ZData::IVideoSnapshotDataSource* owner)
    : ZVideoSetBase(id, dataGroupNumber, dataGroupType, readOnly, owner),
      m_times(MakeStorage(kNumberKind))
{
    m_fileNames = MakeStorage(kTextKind);
}

ZVideoSnapshotSet::~ZVideoSnapshotSet()
{
    // Nobody is told of pictures a set that goes would release.
    if (m_timedFillActive)
        StopFollowingClock();
    // The files have to go here and not in the base destructor, because the storage with their
    // names is already destroyed when that one runs.
    if (RemovesFilesOnDestruction())
        RemoveFiles();
}

void ZVideoSnapshotSet::RemoveFiles() const
{
    ZDataSetReadLocker locker(m_lock);
    if (!m_fileNames)
        return;
    // Goes by what is stored, not by what is readable, so pictures a timed fill still holds back
    // are removed as well.
    const unsigned count = m_fileNames->GetCount();
    for (unsigned index = 0; index < count; ++index) {
        ZStringDataValue name;
        // A name that cannot be read is passed over, so that the remaining files are still
        // removed.
        if (m_fileNames->GetStringValue(index, name) != ZDataResultCode::NoError)
            continue;
        // The resolver logs a name outside the folder, which stays untouched.
        const QString path = StagingFileResolver::Resolve(StagingSubfolderKind::Images, name.GetText());
        if (path.isEmpty())
            continue;
        // A file that is already gone is no failure and is not logged.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            qDebug().noquote()
                << QStringLiteral("Failed deleting file %1 during destruction of ZFilesSet").arg(name.GetText());
    }
}

// ---- Adding pictures and the timed fill ----

bool ZVideoSnapshotSet::AddSnapshot(double time, const QString& fileName)
{
    // The name is checked before the lock is taken and before anything is stored, so a refused
    // picture leaves both storages as they were.
    const StagingFileResolver::Resolution resolution =
        StagingFileResolver::Check(StagingSubfolderKind::Images, fileName);
    if (!resolution.IsAccepted()) {
        qWarning().nospace() << "ZVideoSnapshotSet::AddSnapshot: refused " << fileName << ": "
                             << resolution.refusal;
        return false;
    }
    unsigned count = 0;
    {
        ZDataSetWriteLocker locker(m_lock);
        if (!HasStorages())
            return false;
        // Time and name are appended under one lock. Otherwise a reader could meet a time without
        // its name, or two writers could mix up the shared index.
        m_times->AppendValue(ZDataValue(time));
        m_fileNames->AppendString(ZStringDataValue(fileName));
        count = m_fileNames->GetCount();
    }
    // The new picture is the last one: with 5 stored the range is 4 to 4. The test for 0 keeps
    // count - 1 from wrapping. During a timed fill the picture is announced at once but stays
    // beyond the readable limit until a clock update or the end of the fill moves that limit.
    if (count != 0)
        RaiseChanged(static_cast<qint32>(count - 1), static_cast<qint32>(count - 1), ZDataChangeKind::Appended, true,
                     false);
    return true;
}

void ZVideoSnapshotSet::StartTimedFill(ZData::IDataReplayControl* clock)
{
    // A second start is ignored, which keeps the handler registered once and the first clock in
    // use.
    if (clock == nullptr || m_timedFillActive)
        return;
    // The clock is not owned. It must outlive the fill, because StopFollowingClock still calls it
    // to remove the handler.
    m_replayClock = clock;
    {
        ZDataSetWriteLocker locker(m_lock);
        const unsigned stored = StoredCount();
        // The fill begins with everything readable; the first clock update then cuts the limit to
        // what its time allows. The replay time starts at the last picture to agree with that.
        m_readableCount = stored;
        m_timedFillActive = true;
        if (stored > 0 && m_times)
            m_times->GetValue(stored - 1, m_replayTime);
    }
    // Registered last and outside the lock, so that the first update finds the fill state complete
    // and can take the lock itself.
    m_replayClock->ZDataReplayTimeUpdated.AddHandler(ReplayDelegate(this, &ZVideoSnapshotSet::OnReplayTimeUpdated));
}

void ZVideoSnapshotSet::EndTimedFill()
{
    if (!m_timedFillActive)
        return;
    // The clock is left first, so that no later update moves the limit while the rest is released.
    StopFollowingClock();
    unsigned stored = 0;
    unsigned oldReadable = 0;
    {
        ZDataSetWriteLocker locker(m_lock);
        stored = StoredCount();
        oldReadable = m_readableCount;
        m_replayTime = ZDataValue();
        m_readableCount = 0;
    }
    // Announces only what readers could not see before: with 5 stored and 2 readable the range is
    // 2 to 4. If all were readable, nothing is raised.
    if (oldReadable < stored)
        RaiseChanged(static_cast<qint32>(oldReadable), static_cast<qint32>(stored - 1), ZDataChangeKind::Appended,
                     false, true);
}

// May be called only while a fill is active, as the clock pointer is used untested; both callers
// check that.
void ZVideoSnapshotSet::StopFollowingClock()
{
    m_replayClock->ZDataReplayTimeUpdated.RemoveHandler(
        ReplayDelegate(this, &ZVideoSnapshotSet::OnReplayTimeUpdated));
    m_replayClock = nullptr;
    // Locked only after the handler is removed, so the clock is not called with m_lock held, the
    // same lock its handler needs.
    ZDataSetWriteLocker locker(m_lock);
    m_timedFillActive = false;
}

// Reads a time for comparison and answers false for a missing storage, a bad index or an invalid
// value, leaving the output as it was. The caller holds the lock.
bool ZVideoSnapshotSet::CountingTime(unsigned index, double& time) const
{
    ZDataValue value;
    if (!m_times || m_times->GetValue(index, value) != ZDataResultCode::NoError || !value.IsValid())
        return false;
    time = value.GetStoredValue();
    return true;
}

// Sets the readable limit from the replay time. With pictures at 10, 20 and 30 and all 3 readable,
// time 5 hides 0 to 2; time 20 then releases 0 to 1, and time 35 releases 2 to 2. Jumping back to
// 12 leaves picture 0 and hides 1 to 2. The range is worked out under the lock and announced after
// it.
void ZVideoSnapshotSet::OnReplayTimeUpdated(ZData::IDataReplayControl&, ZData::ZDataReplayTimeUpdatedEventArgs& args)
{
    struct Change {
        qint32 first;
        qint32 last;
        qint32 kind;
    };
    // The undefined kind stands for no change, so a clock update between two pictures raises no
    // event.
    Change change{-1, -1, ZDataChangeKind::Undefined};
    {
        ZDataSetWriteLocker locker(m_lock);
        m_replayTime = args.time;
        const double replayTime = args.time.ToDouble();
        const unsigned stored = StoredCount();
        const unsigned readable = m_readableCount;
        double firstTime = 0.0;
        double lastTime = 0.0;
        // Before the first picture everything is hidden. When nothing is readable there is nothing
        // to hide, and the index search below decides instead.
        if (stored > 0 && CountingTime(0, firstTime) && CompareWithTolerance(replayTime, firstTime, kTimeTolerance) < 0 &&
            readable > 0) {
            m_readableCount = 0;
            // The range must come from the old limit, held in readable, because m_readableCount is
            // already 0 here.
            change = {0, static_cast<qint32>(readable) - 1, ZDataChangeKind::Deleted};
        } else if (readable < stored && CountingTime(stored - 1, lastTime) &&
                   CompareWithTolerance(replayTime, lastTime, kTimeTolerance) > 0) {
            m_readableCount = stored;
            change = {static_cast<qint32>(readable), static_cast<qint32>(stored) - 1, ZDataChangeKind::Appended};
        } else {
            // Rounds down, so a picture is not released ahead of its time. Without a fitting index
            // the limit stays as it is.
            unsigned nearest = m_times ? m_times->FindNearestIndex(args.time, false, true) : IDataStorage::NoIndex;
            if (nearest == IDataStorage::NoIndex)
                return;
            // The times storage can hold more entries than there are names. Such an index changes
            // nothing: visible becomes readable again, even for readable 0, where the unsigned
            // subtraction wraps and the addition below brings it back to 0.
            if (nearest >= stored)
                nearest = readable - 1;
            // The limit is a count, one more than the last visible index: nearest 1 makes 2
            // pictures readable.
            const unsigned visible = nearest + 1;
            if (visible < readable) {
                m_readableCount = visible;
                change = {static_cast<qint32>(visible), static_cast<qint32>(readable) - 1, ZDataChangeKind::Deleted};
            } else if (visible > readable) {
                m_readableCount = visible;
                change = {static_cast<qint32>(readable), static_cast<qint32>(nearest), ZDataChangeKind::Appended};
            }
        }
    }
    if (change.kind != ZDataChangeKind::Undefined)
        RaiseChanged(change.first, change.last, change.kind, false, true);
}

// The indexes are inclusive at both ends. AddSnapshot passes added as true for a new picture; the
// timed fill passes timedFill as true, as it only releases or hides stored ones.
void ZVideoSnapshotSet::RaiseChanged(qint32 first, qint32 last, qint32 kind, bool added, bool timedFill)
{
    ZData::ZDataChangedEventArgs changed(first, last, kind, added, false, false, timedFill);
    DataChanged.Raise(*this, changed);
}

// ---- Reads ----

unsigned ZVideoSnapshotSet::StoredCount() const
{
    // Counts the names, not the times, so a picture counts once its name is stored. Neither this
    // nor ReadableCount takes the lock; their callers hold it.
    return m_fileNames ? m_fileNames->GetCount() : 0;
}

unsigned ZVideoSnapshotSet::ReadableCount() const
{
    return m_timedFillActive ? m_readableCount : StoredCount();
}

unsigned ZVideoSnapshotSet::GetSampleCount() const
{
    ZDataSetReadLocker locker(m_lock);
    return ReadableCount();
}

// The limit comes from the caller, which holds the lock: ordinary readers pass the readable count,
// FullReplayFace the stored count. This way both share one set of checks.
ZDataResultCode ZVideoSnapshotSet::TextAt(unsigned index, unsigned limit, ZStringDataValue& text) const
{
    if (!m_fileNames)
        return ZDataResultCode::UnitializedStorage;
    if (index >= limit)
        return ZDataResultCode::InvalidIndex;
    return m_fileNames->GetStringValue(index, text);
}

ZDataResultCode ZVideoSnapshotSet::TextsFrom(unsigned first, unsigned limit, unsigned& count,
                                             QVector<ZStringDataValue>& texts) const
{
    if (!m_fileNames)
        return ZDataResultCode::UnitializedStorage;
    if (first >= limit)
        return ZDataResultCode::InvalidIndex;
    // Cuts the request to what lies below the limit and tells the caller through count: first 3,
    // count 10 and limit 5 give 2. The test above keeps the subtraction from wrapping.
    count = std::min(count, limit - first);
    return m_fileNames->GetStringValues(first, count, texts);
}

ZDataResultCode ZVideoSnapshotSet::TimeAt(unsigned index, unsigned limit, ZDataValue& value) const
{
    if (!m_times)
        return ZDataResultCode::UnitializedStorage;
    // Both tests are needed, because the limit is taken from the names and the times storage may
    // be shorter.
    if (index >= limit || index >= m_times->GetCount())
        return ZDataResultCode::InvalidIndex;
    return m_times->GetValue(index, value);
}

ZDataResultCode ZVideoSnapshotSet::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    ZDataSetReadLocker locker(m_lock);
    return TextAt(index, ReadableCount(), text);
}

ZDataResultCode ZVideoSnapshotSet::GetDependentValueTexts(unsigned first, unsigned& count,
                                                          QVector<ZStringDataValue>& texts) const
{
    ZDataSetReadLocker locker(m_lock);
    // Readers never see past the fill limit.
    return TextsFrom(first, ReadableCount(), count, texts);
}

ZDataResultCode ZVideoSnapshotSet::IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const
{
    ZDataSetReadLocker locker(m_lock);
    // The position just past the end is accepted: with 5 readable, first 5 passes and 6 is an
    // invalid index.
    if (first > ReadableCount())
        return ZDataResultCode::InvalidIndex;
    allEmpty = false;
    count = 0;
    return ZDataResultCode::NoError;
}

ZDataResultCode ZVideoSnapshotSet::FindIndexForValueText(const ZDataValue& time, unsigned& index,
                                                         ZStringDataValue& text) const
{
    // Both outputs are reset before the first return, so after a failed search the caller holds
    // NoIndex and an empty text.
    index = NoIndex;
    text = ZStringDataValue();
    ZDataSetReadLocker locker(m_lock);
    if (!HasStorages())
        return ZDataResultCode::UnitializedStorage;
    const unsigned found = m_times->FindValue(time);
    if (found == IDataStorage::NoIndex)
        return ZDataResultCode::ValueNotFound;
    // Set before the name is read, so the index stands even if reading the name fails.
    index = found;
    return m_fileNames->GetStringValue(found, text);
}

ZDataResultCode ZVideoSnapshotSet::GetLastDependentValueText(ZStringDataValue& text) const
{
    ZDataSetReadLocker locker(m_lock);
    if (!m_fileNames)
        return ZDataResultCode::UnitializedStorage;
    // During a timed fill this gives the picture released last, not the last one stored. The test
    // for 0 also keeps readable - 1 from wrapping.
    const unsigned readable = ReadableCount();
    if (readable == 0)
        return ZDataResultCode::ValueNotFound;
    return m_fileNames->GetStringValue(readable - 1, text);
}

ZDataResultCode ZVideoSnapshotSet::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    ZDataSetReadLocker locker(m_lock);
    return TimeAt(index, ReadableCount(), value);
}

ZDataResultCode ZVideoSnapshotSet::GetIndependentValues(unsigned first, unsigned& count,
                                                        QVector<ZDataValue>& values) const
{
    ZDataSetReadLocker locker(m_lock);
    if (!m_times)
        return ZDataResultCode::UnitializedStorage;
    const unsigned readable = ReadableCount();
    if (first >= readable || first > m_times->GetCount())
        return ZDataResultCode::InvalidIndex;
    count = std::min(count, readable - first);
    return m_times->GetValues(first, count, values);
}

unsigned ZVideoSnapshotSet::FindNearestIndex(const ZDataValue& time, bool roundUp, bool mustBeInside) const
{
    ZDataSetReadLocker locker(m_lock);
    if (!m_times)
        return NoIndex;
    const unsigned index = m_times->FindNearestIndex(time, roundUp, mustBeInside);
    // A hit beyond the fill limit is brought back to it. With 2 readable and a hit at 4, rounding
    // up finds nothing, since the next picture is not released yet, and rounding down gives 1.
    // With none readable the answer is NoIndex in both directions. Outside a fill the storage's
    // answer is passed on unchanged.
    if (m_timedFillActive && index != NoIndex && (index >= m_readableCount || index >= StoredCount()))
        return roundUp || m_readableCount == 0 ? NoIndex : m_readableCount - 1;
    return index;
}

unsigned ZVideoSnapshotSet::FindValue(const ZDataValue& time) const
{
    ZDataSetReadLocker locker(m_lock);
    return m_times ? m_times->FindValue(time) : NoIndex;
}

// The face takes the lock of the set it belongs to and uses the stored count, so its answers do
// not change as the clock moves the limit.
unsigned ZVideoSnapshotSet::FullReplayFace::GetSampleCount() const
{
    ZDataSetReadLocker locker(m_set.m_lock);
    return m_set.StoredCount();
}

ZDataResultCode ZVideoSnapshotSet::FullReplayFace::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    ZDataSetReadLocker locker(m_set.m_lock);
    return m_set.TextAt(index, m_set.StoredCount(), text);
}

ZDataResultCode ZVideoSnapshotSet::FullReplayFace::GetDependentValueTexts(unsigned first, unsigned& count,
                                                                          QVector<ZStringDataValue>& texts) const
{
    ZDataSetReadLocker locker(m_set.m_lock);
    return m_set.TextsFrom(first, m_set.StoredCount(), count, texts);
}

ZDataResultCode ZVideoSnapshotSet::FullReplayFace::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    ZDataSetReadLocker locker(m_set.m_lock);
    return m_set.TimeAt(index, m_set.StoredCount(), value);
}

// ---- XML ----

void ZVideoSnapshotSet::SaveToXml(QDomElement& element) const
{
    SaveCommonAttributes(element, kXmlNames);
    {
        // The lock covers both storages together, so names and times are saved in the same state.
        // They are written whole, whatever a running fill lets readers see.
        ZDataSetReadLocker locker(m_lock);
        SaveStorage(element, kDependentTag, m_fileNames.get());
        SaveStorage(element, kIndependentTag, m_times.get());
    }
    SaveSymbol(element);
}

template <class Storage>
void ZVideoSnapshotSet::LoadStorage(const QDomElement& element, const QString& tag,
                                    std::unique_ptr<IDataStorage>& storage)
{
    const QDomElement child = element.firstChildElement(tag);
    // An absent element keeps the storage the set already has.
    if (child.isNull())
        return;
    // Filled as a new object and then put in place of the old one, so loaded entries replace the
    // present ones and are not added to them. The caller holds the write lock.
    auto loaded = std::make_unique<Storage>();
    loaded->LoadFromXml(child);
    storage = std::move(loaded);
}

bool ZVideoSnapshotSet::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    LoadCommonAttributes(element, kXmlNames);
    {
        // Both storages are exchanged under one lock, so that no reader pairs new names with old
        // times. Loading raises no DataChanged.
        ZDataSetWriteLocker locker(m_lock);
        LoadStorage<ZStringCache>(element, kDependentTag, m_fileNames);
        LoadStorage<ZDataCache>(element, kIndependentTag, m_times);
    }
    LoadSymbol(element);
    return true;
}
