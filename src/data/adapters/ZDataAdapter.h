#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "core/support/ISavable.h"
#include "data/datasets/IDataEdit.h"
#include "data/datasets/IDataRead.h"
#include "data/values/ZAdapterSettings.h"

#include <QtCore/QVariant>

#include <utility>

// One link of a chain that presents a column to a consumer. Reads asked at
// the bottom travel up to the source adapter at the top and come back through
// every link, each of which may change indices or values; edits travel up the
// same way; change notices travel down, each adapter raising its own events
// after its upstream's. Links are not owned.
//
// The rank orders the chain: ranks grow strictly from the top down. Without
// an upstream the reads answer NoDataConnection, except GetDataInfo (null),
// the counts (0), FindNearestIndex and FindValue (NoIndex) and TransformValue
// (unchanged); the edits answer NoDataConnection.
//
// Linking, unlinking and raising happen on the thread that owns the chain.
// Take an adapter out with RemoveFromChain before destroying it: the
// destructor does not join its neighbours.
class ZDataAdapter : public ZData::IDataRead, public ZData::IDataEdit, public ISavable, public ZEventHandlerHost {
public:
    explicit ZDataAdapter(qint32 rank);
    ~ZDataAdapter() override;
    ZDataAdapter(const ZDataAdapter&) = delete;
    ZDataAdapter& operator=(const ZDataAdapter&) = delete;

    // ---- Reads: the upstream's answer by default. ----
    ZData::IDataInfo* GetDataInfo() override;
    unsigned GetSampleCount() const override;
    unsigned GetCommittedSampleCount() const override;
    // Both counts are 0 unless the upstream gives them.
    void GetSampleCounts(unsigned& visible, unsigned& committed) const override;
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                           QVector<ZStringDataValue>& texts) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const override;
    ZDataResultCode FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                          ZStringDataValue& dependent) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetLastStoredValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastStoredValue(ZDataValue& value) const override;
    ZDataResultCode GetDataExtent(ZDataValue& value) const override;
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    unsigned FindValue(const ZDataValue& value) const override;
    void TransformValue(ZDataValue& value) const override;
    ZDataResultCode GetOffsetTimeValue(unsigned index, ZDataValue& value) const override;

    // ---- Edits: passed to the upstream editor unchanged by default. ----
    ZDataResultCode WriteStringPoint(unsigned index, const ZDataValue& independent,
                                     const ZStringDataValue& text) override;
    ZDataResultCode WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode WritePointAtValue(const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode AppendStringPoint(const ZDataValue& independent, const ZStringDataValue& text) override;
    ZDataResultCode AppendPoint(const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode AppendPoints(const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent) override;
    ZDataResultCode InsertStringPoint(unsigned index, const ZDataValue& independent,
                                      const ZStringDataValue& text) override;
    ZDataResultCode InsertPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                 const QVector<ZDataValue>& dependent) override;
    ZDataResultCode SetStringPoint(unsigned index, const ZDataValue& independent,
                                   const ZStringDataValue& text) override;
    ZDataResultCode SetPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                              const QVector<ZDataValue>& dependent) override;
    ZDataResultCode SetDependentValues(unsigned start, const QVector<ZDataValue>& dependent) override;
    ZDataResultCode ClearPoint(unsigned index) override;
    ZDataResultCode ClearRange(unsigned first, unsigned last) override;
    ZDataResultCode DeleteAll() override;
    ZDataResultCode RemovePoint(unsigned index) override;
    ZDataResultCode DeleteBlock(QUuid& transactionId, unsigned first, unsigned last, bool keepForRecovery) override;
    ZDataResultCode RecoverDeletedBlock(const QUuid& transactionId) override;
    ZDataResultCode ExcludeRange(QUuid& transactionId, unsigned first, unsigned last) override;
    ZDataResultCode IncludeRange(QUuid& transactionId, unsigned first, unsigned last) override;
    ZDataResultCode UndoExclusion(const QUuid& transactionId) override;

    // ---- What the adapter is. ----
    // A new, unlinked adapter of the same kind and settings; null for the
    // kinds that cannot be copied.
    virtual ZDataAdapter* Clone() const;
    virtual qint32 GetAdapterType() const = 0;
    // Action 0, the type, the rank and the kind's parameters (0.0, 0.0 and
    // null for kinds without any).
    virtual ZAdapterSettings GetAdapterSettings() const;
    // Whoever removes the adapter from its chain deletes it.
    virtual bool IsOwnedByChain() const;
    // How many of the three parameters the setters below may change.
    virtual qint32 GetSettingCount() const;
    // A consumer may show the source's live value in place of one read here.
    virtual bool PassesLiveData() const;
    virtual void SetSettingValue1(QVariant value);
    virtual void SetSettingValue2(QVariant value);
    virtual void SetSettingValue3(QVariant value);
    // What the bundle's diagnostic dump shows of the adapter; empty for the
    // kinds that show nothing.
    virtual QString GetDebugText() const;

    // ---- The chain. ----
    // Inserts the adapter above this one, or below, where its rank places
    // it; null is ignored. Above: a rank not lower than this one's is refused
    // with a debug message. Below the bottom adapter it is appended whatever
    // its rank.
    virtual void AddUpstreamAdapter(ZDataAdapter* adapter);
    virtual void AddDownstreamAdapter(ZDataAdapter* adapter);
    // Takes the adapter out and joins its neighbours.
    virtual void RemoveFromChain();
    // Links this adapter below the given one (null unlinks), subscribing to
    // its events.
    virtual void SetUpstream(ZDataAdapter* upstream);
    virtual void DetachUpstream();

    ZDataAdapter* GetUpstream() const { return m_upstream; }
    ZDataAdapter* GetDownstream() const { return m_downstream; }
    quint32 GetRank() const { return m_rank; }
    // Changes the rank only while the adapter is unlinked.
    void SetRank(qint32 rank);

    // The first adapter of the type from this one on, walking up (true) or
    // down (false); null when the chain ends first.
    ZDataAdapter* FindAdapterOfType(qint32 adapterType, bool upstream);
    // The top (true) or bottom (false) adapter of the chain.
    ZDataAdapter* GetChainEnd(bool upstream);

    // ---- Notices from upstream: raised on by default, to own handlers only. ----
    virtual void RaiseDataChanged(ZData::ZDataChangedEventArgs& args);
    virtual void RaiseDataStartTimeChanged(ZData::ZDataStartTimeChangedEventArgs& args);
    virtual void RaiseFillStarted();
    virtual void RaiseFillCompleted();
    // ---- Statistics notice: it takes the reader, so that it is itself the
    // handler of the upstream's DataStats (and a bundle input can subscribe
    // it to its own). ----
    virtual void RaiseDataStats(ZData::IDataRead& reader, ZData::ZDataStatsEventArgs& args);

    // "DataAdapterRank". Loading sets the rank as SetRank does: an adapter
    // in a chain keeps the rank its place there was checked against, and a
    // loose one is checked when it joins (a refused rank is never written).
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

protected:
    // The settings record with this adapter's type and rank.
    ZAdapterSettings MakeSettings(QVariant first = QVariant(0.0), QVariant second = QVariant(0.0),
                                  QVariant third = QVariant()) const;

    // The upstream's answer to a read, NoDataConnection without one.
    template <class Method, class... Arguments>
    ZDataResultCode Forward(Method method, Arguments&&... arguments) const
    {
        return m_upstream != nullptr ? (m_upstream->*method)(std::forward<Arguments>(arguments)...)
                                     : ZDataResultCode::NoDataConnection;
    }
    // Where the edits go: the upstream adapter; a source adapter names the
    // editor of what it reads. Null answers NoDataConnection.
    virtual ZData::IDataEdit* GetUpstreamEditor() const { return m_upstream; }

private:
    void OnUpstreamDataChanged(ZData::IDataRead& sender, ZData::ZDataChangedEventArgs& args);
    void OnUpstreamStartTimeChanged(ZData::IDataRead& sender, ZData::ZDataStartTimeChangedEventArgs& args);
    void OnUpstreamFillStarted(ZData::IDataRead& sender);
    void OnUpstreamFillCompleted(ZData::IDataRead& sender);
    void SubscribeTo(ZDataAdapter& upstream);
    void UnsubscribeFrom(ZDataAdapter& upstream);

    ZDataAdapter* m_upstream = nullptr;
    ZDataAdapter* m_downstream = nullptr;
    quint32 m_rank;
};
