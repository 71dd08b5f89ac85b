/*
 * Links adapters into a chain ordered by rank, with the lowest rank at the upstream end, and
 * supplies the default behavior of a link. Reads and edits travel upstream until an adapter
 * overrides them, while notices travel downstream, raised again by each adapter in its own name.
 * The two neighbor links and the event subscriptions belong together: SetUpstream makes them and
 * DetachUpstream undoes them, and the methods that insert or remove adapters build on these two. A
 * derived class overrides the calls it changes and leaves the others to pass through.
 */
#include "data/adapters/ZDataAdapter.h"

#include "core/events/ZDelegate.h"
#include "core/support/XmlAttributes.h"
#include "data/bundles/base/ZDataStatsResult.h"

#include <QtCore/QDebug>

namespace {

// Written by SaveToXml and looked for by LoadFromXml; renaming it would leave the rank in elements
// saved earlier unread.
const QString RankAttribute = QStringLiteral("DataAdapterRank");

using ZData::IDataRead;
using ZData::ZDataChangedEventArgs;
using ZData::ZDataStartTimeChangedEventArgs;

using ChangedDelegate = ZTwoArgDelegate<ZDataAdapter, ZDataAdapter, IDataRead&, ZDataChangedEventArgs&>;
using StartTimeDelegate = ZTwoArgDelegate<ZDataAdapter, ZDataAdapter, IDataRead&, ZDataStartTimeChangedEventArgs&>;
using FillDelegate = ZOneArgDelegate<ZDataAdapter, ZDataAdapter, IDataRead&>;
using StatsDelegate = ZTwoArgDelegate<ZDataAdapter, ZDataAdapter, IDataRead&, ZData::ZDataStatsEventArgs&>;

}  // namespace

// The rank is kept unsigned, so a negative one sorts last: -1 becomes 4294967295 and lands at the
// downstream end.
ZDataAdapter::ZDataAdapter(qint32 rank) : m_rank(static_cast<quint32>(rank)) {}

// Cuts the chain in two at this adapter. Its neighbors are neither deleted nor joined to each
// other; an owner that wants them to stay connected calls RemoveFromChain first.
ZDataAdapter::~ZDataAdapter()
{
    // A downstream adapter left linked would read through a destroyed one.
    if (m_downstream != nullptr && m_downstream->m_upstream == this)
        m_downstream->DetachUpstream();
    // DetachUpstream on the neighbor has already cleared this link when both sides agreed; this
    // covers a neighbor that had been given another upstream.
    m_downstream = nullptr;
    DetachUpstream();
}

// ---- Reads ----

ZData::IDataInfo* ZDataAdapter::GetDataInfo()
{
    // The request climbs until an adapter overrides it. A chain without such an adapter ends at
    // the one with no upstream and answers null, so callers must check.
    return m_upstream != nullptr ? m_upstream->GetDataInfo() : nullptr;
}

unsigned ZDataAdapter::GetSampleCount() const
{
    return m_upstream != nullptr ? m_upstream->GetSampleCount() : 0;
}

unsigned ZDataAdapter::GetCommittedSampleCount() const
{
    return m_upstream != nullptr ? m_upstream->GetCommittedSampleCount() : 0;
}

void ZDataAdapter::GetSampleCounts(unsigned& visible, unsigned& committed) const
{
    // Cleared first, so both outputs are defined without an upstream: the caller gets 0 and 0,
    // matching the two single count methods.
    visible = 0;
    committed = 0;
    if (m_upstream != nullptr)
        m_upstream->GetSampleCounts(visible, committed);
}

ZDataResultCode ZDataAdapter::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    return Forward(&IDataRead::GetDependentValueText, index, text);
}

ZDataResultCode ZDataAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return Forward(&IDataRead::GetDependentValue, index, value);
}

ZDataResultCode ZDataAdapter::GetDependentValueTexts(unsigned first, unsigned& count,
                                                     QVector<ZStringDataValue>& texts) const
{
    return Forward(&IDataRead::GetDependentValueTexts, first, count, texts);
}

ZDataResultCode ZDataAdapter::GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    return Forward(&IDataRead::GetDependentValues, first, count, values);
}

ZDataResultCode ZDataAdapter::IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const
{
    return Forward(&IDataRead::IsBlockEmpty, first, count, allEmpty);
}

ZDataResultCode ZDataAdapter::FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                                    ZStringDataValue& dependent) const
{
    return Forward(&IDataRead::FindIndexForValueText, independent, index, dependent);
}

ZDataResultCode ZDataAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                ZDataValue& dependent) const
{
    return Forward(&IDataRead::FindIndexForValue, independent, index, dependent);
}

ZDataResultCode ZDataAdapter::GetLastDependentValueText(ZStringDataValue& text) const
{
    return Forward(&IDataRead::GetLastDependentValueText, text);
}

ZDataResultCode ZDataAdapter::GetLastDependentValue(ZDataValue& value) const
{
    return Forward(&IDataRead::GetLastDependentValue, value);
}

ZDataResultCode ZDataAdapter::GetLastStoredValueText(ZStringDataValue& text) const
{
    return Forward(&IDataRead::GetLastStoredValueText, text);
}

ZDataResultCode ZDataAdapter::GetLastStoredValue(ZDataValue& value) const
{
    return Forward(&IDataRead::GetLastStoredValue, value);
}

ZDataResultCode ZDataAdapter::GetDataExtent(ZDataValue& value) const
{
    return Forward(&IDataRead::GetDataExtent, value);
}

ZDataResultCode ZDataAdapter::LookUpValue(const ZDataValue& key, ZDataValue& value) const
{
    return Forward(&IDataRead::LookUpValue, key, value);
}

ZDataResultCode ZDataAdapter::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    return Forward(&IDataRead::GetIndependentValue, index, value);
}

ZDataResultCode ZDataAdapter::GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    return Forward(&IDataRead::GetIndependentValues, first, count, values);
}

unsigned ZDataAdapter::FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const
{
    // There is no result code here, so NoIndex stands both for a missing upstream and for whatever
    // the upstream answers with NoIndex; callers cannot tell the two apart.
    return m_upstream != nullptr ? m_upstream->FindNearestIndex(value, roundUp, mustBeInside) : NoIndex;
}

unsigned ZDataAdapter::FindValue(const ZDataValue& value) const
{
    return m_upstream != nullptr ? m_upstream->FindValue(value) : NoIndex;
}

// Without an upstream the value is left as it came. An override that calls this first and then
// applies its own change, as ZAdapterOffset does, makes the changes run from the upstream end
// down, the same order in which a read value collects them.
void ZDataAdapter::TransformValue(ZDataValue& value) const
{
    if (m_upstream != nullptr)
        m_upstream->TransformValue(value);
}

ZDataResultCode ZDataAdapter::GetOffsetTimeValue(unsigned index, ZDataValue& value) const
{
    return Forward(&IDataRead::GetOffsetTimeValue, index, value);
}

// ---- Edits ----

using ZData::IDataEdit;

namespace {

// The editor's answer to an edit, NoDataConnection without an editor.
template <class Method, class... Arguments>
ZDataResultCode ForwardTo(IDataEdit* editor, Method method, Arguments&&... arguments)
{
    // Forwarding keeps references as references, so an output such as a transaction id is written
    // by the editor straight into the caller's variable. Without an editor nothing is called and
    // such outputs keep their old content.
    return editor != nullptr ? (editor->*method)(std::forward<Arguments>(arguments)...)
                             : ZDataResultCode::NoDataConnection;
}

}  // namespace

// This and the edits below hand index and values on exactly as given. An adapter that changes what
// is read does not thereby change what is written; it has to override the edit as well.
ZDataResultCode ZDataAdapter::WriteStringPoint(unsigned index, const ZDataValue& independent,
                                               const ZStringDataValue& text)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::WriteStringPoint, index, independent, text);
}

ZDataResultCode ZDataAdapter::WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::WritePoint, index, independent, dependent);
}

ZDataResultCode ZDataAdapter::WritePointAtValue(const ZDataValue& independent, const ZDataValue& dependent)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::WritePointAtValue, independent, dependent);
}

ZDataResultCode ZDataAdapter::AppendStringPoint(const ZDataValue& independent, const ZStringDataValue& text)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::AppendStringPoint, independent, text);
}

ZDataResultCode ZDataAdapter::AppendPoint(const ZDataValue& independent, const ZDataValue& dependent)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::AppendPoint, independent, dependent);
}

ZDataResultCode ZDataAdapter::AppendPoints(const QVector<ZDataValue>& independent,
                                           const QVector<ZDataValue>& dependent)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::AppendPoints, independent, dependent);
}

ZDataResultCode ZDataAdapter::InsertStringPoint(unsigned index, const ZDataValue& independent,
                                                const ZStringDataValue& text)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::InsertStringPoint, index, independent, text);
}

ZDataResultCode ZDataAdapter::InsertPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::InsertPoint, index, independent, dependent);
}

ZDataResultCode ZDataAdapter::InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                           const QVector<ZDataValue>& dependent)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::InsertPoints, index, independent, dependent);
}

ZDataResultCode ZDataAdapter::SetStringPoint(unsigned index, const ZDataValue& independent,
                                             const ZStringDataValue& text)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::SetStringPoint, index, independent, text);
}

ZDataResultCode ZDataAdapter::SetPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::SetPoint, index, independent, dependent);
}

ZDataResultCode ZDataAdapter::SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                                        const QVector<ZDataValue>& dependent)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::SetPoints, start, independent, dependent);
}

ZDataResultCode ZDataAdapter::SetDependentValues(unsigned start, const QVector<ZDataValue>& dependent)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::SetDependentValues, start, dependent);
}

ZDataResultCode ZDataAdapter::ClearPoint(unsigned index)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::ClearPoint, index);
}

ZDataResultCode ZDataAdapter::ClearRange(unsigned first, unsigned last)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::ClearRange, first, last);
}

ZDataResultCode ZDataAdapter::DeleteAll()
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::DeleteAll);
}

ZDataResultCode ZDataAdapter::RemovePoint(unsigned index)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::RemovePoint, index);
}

// The transaction id is an output that RecoverDeletedBlock takes later, so it is only meaningful
// when the answer here reports success.
ZDataResultCode ZDataAdapter::DeleteBlock(QUuid& transactionId, unsigned first, unsigned last, bool keepForRecovery)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::DeleteBlock, transactionId, first, last, keepForRecovery);
}

ZDataResultCode ZDataAdapter::RecoverDeletedBlock(const QUuid& transactionId)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::RecoverDeletedBlock, transactionId);
}

ZDataResultCode ZDataAdapter::ExcludeRange(QUuid& transactionId, unsigned first, unsigned last)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::ExcludeRange, transactionId, first, last);
}

ZDataResultCode ZDataAdapter::IncludeRange(QUuid& transactionId, unsigned first, unsigned last)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::IncludeRange, transactionId, first, last);
}

ZDataResultCode ZDataAdapter::UndoExclusion(const QUuid& transactionId)
{
    return ForwardTo(GetUpstreamEditor(), &IDataEdit::UndoExclusion, transactionId);
}

// ---- What the adapter is ----

ZDataAdapter* ZDataAdapter::Clone() const
{
    // An adapter is copied only if its class overrides this, so whoever clones a chain has to
    // expect null. An override returns a new, unlinked object, which the caller then owns.
    return nullptr;
}

ZAdapterSettings ZDataAdapter::GetAdapterSettings() const
{
    return MakeSettings();
}

bool ZDataAdapter::IsOwnedByChain() const
{
    return true;
}

qint32 ZDataAdapter::GetSettingCount() const
{
    // Goes with the empty setters below: an adapter that takes settings overrides the count
    // together with the setters it uses.
    return 0;
}

bool ZDataAdapter::PassesLiveData() const
{
    return true;
}

// Values sent to an adapter that does not override a setter are dropped without notice.
void ZDataAdapter::SetSettingValue1(QVariant) {}
void ZDataAdapter::SetSettingValue2(QVariant) {}
void ZDataAdapter::SetSettingValue3(QVariant) {}

QString ZDataAdapter::GetDebugText() const
{
    return {};
}

ZAdapterSettings ZDataAdapter::MakeSettings(QVariant first, QVariant second, QVariant third) const
{
    ZAdapterSettings settings;
    settings.action = ZAdapterSettings::None;
    // Asked through the object itself, so settings built by the base class still carry the type of
    // the derived adapter.
    settings.adapterType = GetAdapterType();
    settings.rank = static_cast<int>(m_rank);
    // The variants were taken by value, so they can be moved into the result without touching
    // anything the caller holds.
    settings.first = std::move(first);
    settings.second = std::move(second);
    settings.third = std::move(third);
    return settings;
}

// ---- The chain ----

void ZDataAdapter::AddUpstreamAdapter(ZDataAdapter* adapter)
{
    // Callers may pass the result of a failed creation or of a Clone that answered null; the chain
    // is then left alone.
    if (adapter == nullptr)
        return;
    // An equal rank is refused too: an adapter of rank 5 accepts 3 above it, but neither 5 nor 7.
    if (adapter->m_rank >= m_rank) {
        qDebug().noquote() << QStringLiteral("ERROR: ZDataAdapter::AddUpstreamAdapter: my pri = %1d, added pri = %2d")
                                  .arg(m_rank)
                                  .arg(adapter->m_rank);
        // The refused adapter stays unlinked and still belongs to the caller, who gets no answer
        // beyond the log line.
        return;
    }
    // Kept in a local because SetUpstream overwrites m_upstream, and the old neighbor is needed
    // again to close the chain above the new adapter.
    ZDataAdapter* upstream = m_upstream;
    if (upstream == nullptr) {
        SetUpstream(adapter);
    } else if (adapter->m_rank < upstream->m_rank) {
        // The new adapter belongs further up, so the neighbor places it. For a chain of ranks 0,
        // 10 and 20, adding 5 at 20 moves on to 10; there 5 is not below 0, so it is linked
        // between 0 and 10. The rank check above passes again on the way, as this branch requires
        // a lower rank than the neighbor's.
        upstream->AddUpstreamAdapter(adapter);
    } else {
        // Reached also when the ranks are equal, which puts the new adapter downstream of the one
        // already there. The adapter should come unlinked, since its own upstream link is replaced
        // in the next step.
        SetUpstream(adapter);
        adapter->SetUpstream(upstream);
    }
}

// Walks down until the next adapter has a higher rank, then lets that one insert the new adapter
// above itself. With ranks 0, 10 and 20, adding 15 at 0 passes 10 and ends between 10 and 20; a
// rank equal to one passed goes below it. The rank is not compared with this adapter's own, so the
// caller must start from an adapter whose rank is no higher.
void ZDataAdapter::AddDownstreamAdapter(ZDataAdapter* adapter)
{
    if (adapter == nullptr)
        return;
    ZDataAdapter* downstream = m_downstream;
    if (downstream == nullptr)
        adapter->SetUpstream(this);
    else if (adapter->m_rank < downstream->m_rank)
        downstream->AddUpstreamAdapter(adapter);
    else
        downstream->AddDownstreamAdapter(adapter);
}

void ZDataAdapter::RemoveFromChain()
{
    // Joins the two neighbors before this adapter lets go. Without an upstream the neighbor
    // receives null and becomes the new upstream end.
    if (m_downstream != nullptr)
        m_downstream->SetUpstream(m_upstream);
    m_downstream = nullptr;
    // The upstream's downstream link already names the neighbor joined above. DetachUpstream
    // clears that link only if it still names this adapter, so the new connection survives. The
    // adapter is not deleted and can be inserted again.
    DetachUpstream();
}

// Sets both directions of the link and the subscriptions in one go, so that reads going up and
// notices coming down use the same neighbor. Null just disconnects. An adapter has room for one
// downstream neighbor: a link the upstream held before is overwritten.
void ZDataAdapter::SetUpstream(ZDataAdapter* upstream)
{
    // The old upstream would otherwise keep its handlers and go on sending notices to an adapter
    // that no longer reads from it.
    if (m_upstream != nullptr)
        DetachUpstream();
    m_upstream = upstream;
    if (upstream != nullptr) {
        SubscribeTo(*upstream);
        upstream->m_downstream = this;
    }
}

void ZDataAdapter::DetachUpstream()
{
    // Makes a second call harmless, which the destructor relies on when the adapter was already
    // removed from its chain.
    if (m_upstream == nullptr)
        return;
    // Needs m_upstream, so the pointer is cleared last.
    UnsubscribeFrom(*m_upstream);
    // An upstream whose downstream link still named this adapter would keep a
    // link to it after it is destroyed.
    if (m_upstream->m_downstream == this)
        m_upstream->m_downstream = nullptr;
    m_upstream = nullptr;
}

// Ignored while linked, because the rank decided the position and changing it afterwards would
// break the order that the insert methods compare against. Set or load the rank before adding the
// adapter to a chain.
void ZDataAdapter::SetRank(qint32 rank)
{
    if (m_upstream == nullptr && m_downstream == nullptr)
        m_rank = static_cast<quint32>(rank);
}

// The search begins with this adapter itself, so it can answer its own address; it returns null
// after passing the end in the chosen direction. With several adapters of the type, the nearest
// one is found.
ZDataAdapter* ZDataAdapter::FindAdapterOfType(qint32 adapterType, bool upstream)
{
    ZDataAdapter* adapter = this;
    while (adapter != nullptr && adapter->GetAdapterType() != adapterType)
        adapter = upstream ? adapter->m_upstream : adapter->m_downstream;
    return adapter;
}

// Never null: an adapter without a neighbor on that side is its own chain end.
ZDataAdapter* ZDataAdapter::GetChainEnd(bool upstream)
{
    ZDataAdapter* adapter = this;
    for (ZDataAdapter* next = adapter; next != nullptr; next = upstream ? next->m_upstream : next->m_downstream)
        adapter = next;
    return adapter;
}

// Every handler added here needs its counterpart in UnsubscribeFrom. One left behind would let the
// upstream call into this adapter after it is destroyed.
void ZDataAdapter::SubscribeTo(ZDataAdapter& upstream)
{
    upstream.DataChanged.AddHandler(ChangedDelegate(this, &ZDataAdapter::OnUpstreamDataChanged));
    upstream.DataStartTimeChanged.AddHandler(StartTimeDelegate(this, &ZDataAdapter::OnUpstreamStartTimeChanged));
    upstream.FillStarted.AddHandler(FillDelegate(this, &ZDataAdapter::OnUpstreamFillStarted));
    upstream.FillCompleted.AddHandler(FillDelegate(this, &ZDataAdapter::OnUpstreamFillCompleted));
    upstream.DataStats.AddHandler(StatsDelegate(this, &ZDataAdapter::RaiseDataStats));
}

// The delegates are built anew rather than stored, so each must name the same object and method as
// in SubscribeTo to be recognized.
void ZDataAdapter::UnsubscribeFrom(ZDataAdapter& upstream)
{
    upstream.DataChanged.RemoveHandler(ChangedDelegate(this, &ZDataAdapter::OnUpstreamDataChanged));
    upstream.DataStartTimeChanged.RemoveHandler(StartTimeDelegate(this, &ZDataAdapter::OnUpstreamStartTimeChanged));
    upstream.FillStarted.RemoveHandler(FillDelegate(this, &ZDataAdapter::OnUpstreamFillStarted));
    upstream.FillCompleted.RemoveHandler(FillDelegate(this, &ZDataAdapter::OnUpstreamFillCompleted));
    upstream.DataStats.RemoveHandler(StatsDelegate(this, &ZDataAdapter::RaiseDataStats));
}

// ---- Notices ----

void ZDataAdapter::OnUpstreamDataChanged(IDataRead&, ZDataChangedEventArgs& args)
{
    RaiseDataChanged(args);
}

void ZDataAdapter::OnUpstreamStartTimeChanged(IDataRead&, ZDataStartTimeChangedEventArgs& args)
{
    // Calls the virtual raise method, which gives a derived adapter the chance to act on the
    // notice before it travels on; ZAdapterOffset takes its new offset there.
    RaiseDataStartTimeChanged(args);
}

void ZDataAdapter::OnUpstreamFillStarted(IDataRead&)
{
    RaiseFillStarted();
}

void ZDataAdapter::OnUpstreamFillCompleted(IDataRead&)
{
    RaiseFillCompleted();
}

void ZDataAdapter::RaiseDataChanged(ZDataChangedEventArgs& args)
{
    // The sender becomes this adapter, not the one the notice came from, so a listener that reads
    // back from the sender gets values with this adapter's changes applied. The arguments are
    // passed on by reference, not copied for each link.
    if (DataChanged.HandlerCount() > 0)
        DataChanged.Raise(*this, args);
}

void ZDataAdapter::RaiseDataStartTimeChanged(ZDataStartTimeChangedEventArgs& args)
{
    if (DataStartTimeChanged.HandlerCount() > 0)
        DataStartTimeChanged.Raise(*this, args);
}

void ZDataAdapter::RaiseFillStarted()
{
    if (FillStarted.HandlerCount() > 0)
        FillStarted.Raise(*this);
}

void ZDataAdapter::RaiseFillCompleted()
{
    if (FillCompleted.HandlerCount() > 0)
        FillCompleted.Raise(*this);
}

// ---- Statistics notice ----

void ZDataAdapter::RaiseDataStats(IDataRead&, ZData::ZDataStatsEventArgs& args)
{
    // Subscribed to the upstream directly, without a separate receiving method, which is why it
    // takes a sender it does not use.
    if (DataStats.HandlerCount() > 0)
        DataStats.Raise(*this, args);
}

// ---- XML ----

void ZDataAdapter::SaveToXml(QDomElement& element) const
{
    element.setAttribute(RankAttribute, m_rank);
}

bool ZDataAdapter::LoadFromXml(const QDomElement& element)
{
    // Remains 0 when the element has no rank attribute.
    int rank = 0;
    ReadIntAttribute(element, RankAttribute, rank);
    // Has no effect on an adapter already in a chain, so loading comes before linking.
    SetRank(rank);
    // Only a null element counts as a failure; a missing rank does not. Derived classes call this
    // first and return its answer after reading their own attributes.
    return !element.isNull();
}
