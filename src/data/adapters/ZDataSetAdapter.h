#pragma once

#include "data/adapters/ZDataAdapter.h"

#include <atomic>
#include <map>
#include <memory>

class ZDataSet;

// How the data-set adapter reads its data set: kind 0 as the data set's own
// reader shows it now, kind 1 only its last completed frame, kind 2
// everything stored regardless of the replay limit. The live access is the
// base; the others replace the reads that differ. Without a data set every
// read answers NoDataConnection, the counts 0, GetDataInfo null and the
// searches NoIndex. The data set is not owned.
class ZDataSetReadAccess {
public:
    explicit ZDataSetReadAccess(ZDataSet* dataSet) : m_dataSet(dataSet) {}
    virtual ~ZDataSetReadAccess() = default;
    ZDataSetReadAccess(const ZDataSetReadAccess&) = delete;
    ZDataSetReadAccess& operator=(const ZDataSetReadAccess&) = delete;

    virtual ZData::IDataInfo* GetDataInfo();
    virtual unsigned GetSampleCount() const;
    virtual unsigned GetCommittedSampleCount() const;
    virtual void GetSampleCounts(unsigned& visible, unsigned& committed) const;
    virtual ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const;
    virtual ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const;
    virtual ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                                   QVector<ZStringDataValue>& texts) const;
    virtual ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const;
    virtual ZDataResultCode FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                                  ZStringDataValue& dependent) const;
    virtual ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                              ZDataValue& dependent) const;
    virtual ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const;
    virtual ZDataResultCode GetLastDependentValue(ZDataValue& value) const;
    virtual ZDataResultCode GetLastStoredValueText(ZStringDataValue& text) const;
    virtual ZDataResultCode GetLastStoredValue(ZDataValue& value) const;
    virtual ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const;
    virtual ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const;
    virtual ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const;
    virtual unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const;
    virtual unsigned FindValue(const ZDataValue& value) const;
    virtual ZDataResultCode GetOffsetTimeValue(unsigned index, ZDataValue& value) const;
    virtual qint32 GetAccessKind() const { return 0; }

    // The data set announced its deletion.
    void ForgetDataSet() { m_dataSet = nullptr; }

protected:
    // What the call answers from the data set, NoDataConnection without one.
    template <class Call>
    ZDataResultCode Ask(Call call) const
    {
        return m_dataSet != nullptr ? call(*m_dataSet) : ZDataResultCode::NoDataConnection;
    }

    ZDataSet* m_dataSet;
};

// Only the segment that holds the last complete frame (the live segment
// outside frame mode).
class ZCompletedBufferAccess : public ZDataSetReadAccess {
public:
    using ZDataSetReadAccess::ZDataSetReadAccess;

    unsigned GetSampleCount() const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    qint32 GetAccessKind() const override { return 1; }
};

// Every stored value, past the replay limit.
class ZFullReplayDataAccess : public ZDataSetReadAccess {
public:
    using ZDataSetReadAccess::ZDataSetReadAccess;

    unsigned GetSampleCount() const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    // InvalidIndex when nothing is stored.
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    qint32 GetAccessKind() const override { return 2; }
};

// The source adapter that puts a data set at the top of a chain. It reads
// through an exchangeable access, passes every edit to the data set's editor
// (the base's edits, sent there) and raises the data set's own events as its
// reader events. After the data set announced its deletion reads and edits
// answer NoDataConnection.
class ZDataSetAdapter : public ZDataAdapter {
public:
    // Reads live; a null data set gives an adapter without a connection.
    explicit ZDataSetAdapter(ZDataSet* dataSet);
    ~ZDataSetAdapter() override;

    // Reads through the access of the kind (0 live, 1 completed buffer, 2 full
    // replay), made on first use and kept; any other kind leaves no access.
    void SetAccessMode(qint32 kind);
    // The kind of the current access; -1 without one.
    qint32 GetAccessMode() const;

    ZData::IDataInfo* GetDataInfo() override;
    unsigned GetSampleCount() const override;
    unsigned GetCommittedSampleCount() const override;
    // Both counts stay as they are without an access.
    void GetSampleCounts(unsigned& visible, unsigned& committed) const override;
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                           QVector<ZStringDataValue>& texts) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // Always the data set's own reader, whatever the access.
    ZDataResultCode IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const override;
    ZDataResultCode FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                          ZStringDataValue& dependent) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetLastStoredValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastStoredValue(ZDataValue& value) const override;
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    unsigned FindValue(const ZDataValue& value) const override;
    ZDataResultCode GetOffsetTimeValue(unsigned index, ZDataValue& value) const override;

    // A source has no upstream: nothing is linked, nothing logged.
    void AddUpstreamAdapter(ZDataAdapter* adapter) override;
    // Unlinks the downstream adapter.
    void RemoveFromChain() override;
    qint32 GetAdapterType() const override;

protected:
    // Edits go to the data set's editor.
    ZData::IDataEdit* GetUpstreamEditor() const override;

private:
    void OnDataSetChanged(ZDataSet& dataSet, ZData::ZDataChangedEventArgs& args);
    void OnDataSetStartTimeChanged(ZDataSet& dataSet, ZData::ZDataStartTimeChangedEventArgs& args);
    void OnDataSetFillStarted(ZDataSet& dataSet);
    void OnDataSetFillCompleted(ZDataSet& dataSet);
    void OnDataSetDeleted(ZDataSet& dataSet, ZData::ZDataSetDeletedEventArgs& args);
    void Subscribe();
    void Unsubscribe();

    // The current access's answer, or the given one without an access.
    template <class Answer, class Call>
    Answer Read(Answer without, Call call) const
    {
        const ZDataSetReadAccess* access = CurrentAccess();
        return access != nullptr ? call(*access) : without;
    }
    ZDataSetReadAccess* CurrentAccess() const { return m_access.load(std::memory_order_acquire); }

    ZDataSet* m_dataSet;
    // Calculation workers read through the adapter while the engine thread
    // switches modes, so the current access is published atomically; the
    // accesses themselves live as long as the adapter.
    std::atomic<ZDataSetReadAccess*> m_access{nullptr};
    std::map<qint32, std::unique_ptr<ZDataSetReadAccess>> m_accesses;
};
