/*
 * Builds and tears down a data set, ties it to its sample source and to the run parameters, and
 * turns changes into events. A change enters through Notify, goes through m_notifier and comes
 * back to RaiseNotice, which raises the event or events chosen by NoticeEvents. Handlers are bound
 * as delegates built anew from object and method for adding and again for removing, so both calls
 * must name the same pair.
 */
#include "data/datasets/ZDataSet.h"

#include "core/events/ZDelegate.h"
#include "data/analysis/ZDataStats.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/IDataSetContainer.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/DataCodeNames.h"
#include "data/values/FixedIdentifiers.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDataStreamProvider.h"

namespace {
constexpr qint32 NoDataGroup = 4095;

using NewDataDelegate = ZTwoArgDelegate<ZDataSet, ZDataSet, Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&>;
using FrameDelegate = ZTwoArgDelegate<ZDataSet, ZDataSet, Drosk::IDrosk&, Drosk::MeasurementEventArgs&>;
using RunParameterDelegate = ZTwoArgDelegate<ZDataSet, ZDataSet, ZData::IDataParameterControl&,
                                             ZData::ZDataParameterValueChangedEventArgs&>;
}  // namespace

ZDataSet::ZDataSet(const QUuid& id, const int& dataGroupNumber, int dataGroupType, bool readOnly,
                   int independentVariableType, IDataStorage* independentStorage, IDataStorage* dependentStorage,
                   IDataSetContainer* owner)
    : m_fullReplay(*this),
      m_dataSetId(id),
      m_dataGroupNumber(dataGroupNumber),
      m_dataGroupType(dataGroupType),
      m_owner(owner),
      m_independentVariableType(independentVariableType),
      m_readOnly(readOnly)
{
    // MakeSegment takes the dependent storage first, the reverse of this constructor's parameters.
    // Both have the same type, so the compiler would not notice a swap.
    m_segments.push_back(MakeSegment(dependentStorage, independentStorage));
    // Both pointers start on the one segment and own nothing here; m_segments does. They part when
    // a refill gives the completed frame a segment of its own.
    m_liveSegment = m_completedSegment = m_segments.back().get();
    if (m_dataGroupType != NoDataGroup)
        SubscribeToRunParameters();
}

// Leaves the live and completed pointers null and subscribes to no run parameters.
ZDataSet::ZDataSet(IDataSetContainer* owner)
    : m_fullReplay(*this),
      m_dataGroupNumber(0),
      m_dataGroupType(NoDataGroup),
      m_owner(owner),
      m_independentVariableType(0),
      m_readOnly(true)
{
}

ZDataSet::~ZDataSet()
{
    // Raised first, while the id, the segments and the transactions are still there for handlers
    // to read.
    ZData::ZDataSetDeletedEventArgs deleted(m_dataSetId, this, false);
    DataSetDeleted.Raise(*this, deleted);
    DetachStreamProvider();
    if (ZData::IDataParameterControl* manager = ParameterControl())
        manager->ZRunParameterValueChanged.RemoveHandler(RunParameterDelegate(this, &ZDataSet::OnRunParameterChanged));
    // In frame mode the completed segment is outside m_segments, so clearing the list would not
    // free it. This must run before the pointer, its one owner, is set to null.
    DeleteDetachedCompletedSegment();
    m_liveSegment = m_completedSegment = nullptr;
    for (auto& segment : m_segments)
        segment.reset();
    m_segments.clear();
    m_dataSetId = QUuid();
    while (!m_transactions.empty())
        m_transactions.pop_back();
}

void ZDataSet::SubscribeToRunParameters()
{
    if (ZData::IDataParameterControl* manager = ParameterControl())
        manager->ZRunParameterValueChanged.AddHandler(RunParameterDelegate(this, &ZDataSet::OnRunParameterChanged));
}

ZData::IDataParameterControl* ZDataSet::ParameterControl() const
{
    return ZData::IRepository::GetDataParameterManager();
}

void ZDataSet::AttachStreamProvider(Drosk::IDataStreamProvider* provider)
{
    if (provider == nullptr)
        return;
    // Comes before the new handlers are added, so attaching the same provider twice does not
    // deliver each block twice.
    DetachStreamProvider();
    // Not owned: the provider must still exist when DetachStreamProvider runs, because the
    // handlers are removed through this pointer.
    m_streamProvider = provider;
    m_streamProvider->NewData.AddHandler(NewDataDelegate(this, &ZDataSet::OnNewData));
    m_streamProvider->FrameStarted.AddHandler(FrameDelegate(this, &ZDataSet::OnFrameStarted));
    m_streamProvider->FrameCompleted.AddHandler(FrameDelegate(this, &ZDataSet::OnFrameCompleted));
    m_streamProvider->CurrentValue.AddHandler(NewDataDelegate(this, &ZDataSet::OnCurrentValue));
}

void ZDataSet::DetachStreamProvider()
{
    if (m_streamProvider != nullptr) {
        m_streamProvider->NewData.RemoveHandler(NewDataDelegate(this, &ZDataSet::OnNewData));
        m_streamProvider->FrameStarted.RemoveHandler(FrameDelegate(this, &ZDataSet::OnFrameStarted));
        m_streamProvider->FrameCompleted.RemoveHandler(FrameDelegate(this, &ZDataSet::OnFrameCompleted));
        m_streamProvider->CurrentValue.RemoveHandler(NewDataDelegate(this, &ZDataSet::OnCurrentValue));
        m_streamProvider = nullptr;
    }
    // Done even when no provider was attached.
    m_keptValue.Store(ZDataValue());
    m_keptIndependentValue.Store(ZDataValue());
}

void ZDataSet::OnRunParameterChanged(ZData::IDataParameterControl&, ZData::ZDataParameterValueChangedEventArgs& args)
{
    // The manager announces changes of other groups, runs and parameters too; group type, id and
    // parameter must all match for a change to count as this run's new name.
    if (args.groupKind != m_dataGroupType || args.rowID != m_dataSetId || args.parameterID != RunNameParameterID)
        return;
    RaiseRenamed(args.newValue.toString());
}

// Tells listeners but stores nothing. The measurement's listeners hear of the rename through
// ZDataSetRestored, so a handler there cannot take that event as proof of an undeletion.
void ZDataSet::RaiseRenamed(const QString& newName)
{
    ZData::ZDataSetNameChangedEventArgs named(newName);
    DataSetNameChanged.Raise(*this, named);
    if (ZData::IDataMeasurement* measurement = GetDataMeasurement()) {
        ZData::ZDataSetUndeletedEventArgs renamed(m_dataSetId, this);
        measurement->ZDataSetRestored.Raise(*measurement, renamed);
    }
}

bool ZDataSet::OwnerIsChangingRecording() const
{
    return m_owner != nullptr && m_owner->IsChangingRecording();
}

void ZDataSet::Notify(const ZData::ZDataChangedEventArgs& change, NoticeEvents events)
{
    // Only the plain change notice joins a posted one; the others come as
    // they were made.
    if (events == NoticeEvents::DataSetAndReader) {
        // The callback raises the joined record, not the one passed in, since it may stand for
        // several changes.
        m_notifier.DeliverChange(change, [this](const ZData::ZDataChangedEventArgs& joined) {
            RaiseNotice(joined, NoticeEvents::DataSetAndReader);
        });
        return;
    }
    // The change is captured by value because delivery may come after the caller's record is gone.
    m_notifier.Deliver([this, change, events] { RaiseNotice(change, events); });
}

void ZDataSet::RaiseNotice(const ZData::ZDataChangedEventArgs& change, NoticeEvents events)
{
    // Handlers get a changeable reference, so they are given a copy. What one handler alters is
    // seen by later ones, including those of DataChanged, but not by the caller.
    ZData::ZDataChangedEventArgs record(change);
    if (events == NoticeEvents::Cleared) {
        DataSetCleared.Raise(*this, record);
        return;
    }
    DataSetChanged.Raise(*this, record);
    if (events == NoticeEvents::DataSetAndReader)
        DataChanged.Raise(*this, record);
}

// The final true sets visibilityOnly, telling consumers that the stored values are unchanged. The
// casts turn NoIndex (~0u) into -1, the record's mark for no range.
void ZDataSet::NotifyVisibility(unsigned first, unsigned last, qint32 kind)
{
    Notify(ZData::ZDataChangedEventArgs(static_cast<qint32>(first), static_cast<qint32>(last), kind, false, false,
                                        false, true));
}
