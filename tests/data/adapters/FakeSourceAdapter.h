#pragma once

#include "data/adapters/ZDataAdapter.h"
#include "data/adapters/ZDataAdapterTypes.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSemaphore>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <atomic>

namespace AdapterTests {

// One edit as it reached the top of a chain.
struct ReceivedEdit {
    QString operation;
    unsigned index = 0;
    QVector<ZDataValue> independent;
    QVector<ZDataValue> dependent;
    ZStringDataValue text;
};

// A source at the top of a chain over values held in memory, standing in for
// a data set: row i has the independent value i. It records every edit that
// carries values and the values its searches were asked for.
class FakeSourceAdapter : public ZDataAdapter {
public:
    explicit FakeSourceAdapter(const QVector<double>& values = {});

    qint32 GetAdapterType() const override { return ZDataAdapterType::DataSet; }

    unsigned GetSampleCount() const override;
    unsigned GetCommittedSampleCount() const override;
    void GetSampleCounts(unsigned& visible, unsigned& committed) const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                           QVector<ZStringDataValue>& texts) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetLastStoredValue(ZDataValue& value) const override;
    // The value stored at the row the key names.
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    unsigned FindValue(const ZDataValue& value) const override;
    // Adds transformAddend, so a test sees the order of the chain's steps.
    void TransformValue(ZDataValue& value) const override;

    ZDataResultCode WriteStringPoint(unsigned index, const ZDataValue& independent,
                                     const ZStringDataValue& text) override;
    ZDataResultCode WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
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

    // Raises a change notice as a data set would.
    void RaiseChange(qint32 first, qint32 last, qint32 kind = 3, bool rebuild = false);

    QVector<ZDataValue> dependent;
    unsigned committed = ~0u;  // all values when above the count
    ZDataResultCode failWith = ZDataResultCode::NoError;
    double transformAddend = 0.0;
    // The first row and count of every block read asked.
    mutable QVector<QPair<unsigned, unsigned>> blockReads;
    mutable ZDataValue lastSearched;
    QList<ReceivedEdit> edits;

private:
    ZDataResultCode Receive(const QString& operation, unsigned index, const QVector<ZDataValue>& independent,
                            const QVector<ZDataValue>& values, const ZStringDataValue& text = {});
};

// A source whose single-value reads stop, while blocking is set, until the
// test releases them: a read on another thread then holds the locks of the
// adapters below for as long as the test wants.
class BlockingSourceAdapter : public FakeSourceAdapter {
public:
    using FakeSourceAdapter::FakeSourceAdapter;

    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;

    std::atomic<bool> blocking{false};
    // Released once by every read that stops; the test releases it to let the read go on.
    mutable QSemaphore entered;
    mutable QSemaphore release;
};

// The number as a real value, with flags when given.
ZDataValue Number(double value, quint32 flags = 0);

}  // namespace AdapterTests
