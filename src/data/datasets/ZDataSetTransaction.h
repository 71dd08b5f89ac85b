#pragma once

#include "data/storage/IDataStorage.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

#include <memory>
#include <utility>
#include <vector>

// The undoable edits of a data set: deletions that keep the removed values,
// exclusion changes and data-offset changes. The data set keeps one record per
// edit, oldest first; only the newest can be undone. An owner that rebuilds
// the values moves the records out (ZDataSetTransactions) and has them
// re-applied afterwards; the workbook saves them with the data set.
//
// Indices in the records are data-set indices.

// What an edit transaction keeps to undo or replay its change; each kind of
// transaction has its own form.
class ZDataSetTransactionPayload {
public:
    virtual ~ZDataSetTransactionPayload() = default;
};

// What a recoverable deletion kept of one storage of one segment.
struct ZDataSetStorageCopy {
    enum Kind : qint32 {
        // Nothing was kept: a recovery asks the storage to extend to the
        // value 0, which only storages computed from a rule accept.
        NothingKept = -1,
        // storage is a numeric cache holding the removed values, raw (without
        // the data offset).
        StoredValues = 0,
        // storage is a copy of the whole interval storage before the deletion.
        IntervalClone = 1,
        // count is the count of the row-number storage before the deletion.
        IndexCount = 4,
        // storage is a text cache holding the removed texts.
        StoredTexts = 7,
    };

    qint32 kind = NothingKept;
    std::unique_ptr<IDataStorage> storage;
    quint32 count = 0;
};

// The points one segment lost in a recoverable deletion. A deletion over
// several segments keeps one range per segment, so that each block goes back
// into the segment it came from.
struct ZDataSetDeletedRange {
    // The data-set index of the first removed point, and how many follow.
    quint32 restoreIndex = 0;
    quint32 restoreCount = 0;
    // Whether the range began (ended) its segment. A range that was a whole
    // segment comes back as a segment of its own; one that ended its segment
    // goes back to the end of the segment before the recovery index. A range
    // read from a workbook has neither flag.
    bool startedSegment = false;
    bool endedSegment = false;
    ZDataSetStorageCopy independentCopy;
    ZDataSetStorageCopy dependentCopy;
};

// Type Deletion: the block first .. first + count - 1 and what was kept of it.
struct ZDataSetDeletionRecord final : ZDataSetTransactionPayload {
    qint32 restoreIndex = 0;
    qint32 restoreCount = 0;
    // In index order; together they cover the block.
    std::vector<ZDataSetDeletedRange> ranges;
};

// Type Exclusion: the runs whose excluded mark the change really changed, in
// the order the storages reported them (action Excluded: the run became
// excluded; Included: it became included).
struct ZDataSetExclusionRecord final : ZDataSetTransactionPayload {
    QVector<ZExclusionRecord> runs;
};

// Type Offset: the new data offset of the dependent (dependent true) or the
// independent storages.
struct ZDataSetOffsetRecord final : ZDataSetTransactionPayload {
    ZDataSetOffsetRecord(bool dependentSide, double newOffset) : dependent(dependentSide), offset(newOffset) {}

    bool dependent;
    double offset;
};

// One undoable edit of a data set, kept by the data set, oldest first. The id
// is the handle the caller undoes the edit by.
class ZDataSetTransaction {
public:
    enum Type : qint32 { Deletion = 0, Exclusion = 1, Offset = 2 };

    ZDataSetTransaction(qint32 type, const QUuid& id, std::unique_ptr<ZDataSetTransactionPayload> payload)
        : m_type(type), m_id(id), m_payload(std::move(payload))
    {
    }

    // A record of the payload's type under a new id.
    static std::unique_ptr<ZDataSetTransaction> Make(std::unique_ptr<ZDataSetDeletionRecord> deletion);
    static std::unique_ptr<ZDataSetTransaction> Make(std::unique_ptr<ZDataSetExclusionRecord> exclusion);
    static std::unique_ptr<ZDataSetTransaction> Make(std::unique_ptr<ZDataSetOffsetRecord> offset);

    qint32 GetType() const { return m_type; }
    const QUuid& GetID() const { return m_id; }
    ZDataSetTransactionPayload* GetPayload() const { return m_payload.get(); }

    // The payload of that type; null for a record of another type.
    ZDataSetDeletionRecord* GetDeletion() const { return PayloadOf<ZDataSetDeletionRecord>(Deletion); }
    ZDataSetExclusionRecord* GetExclusion() const { return PayloadOf<ZDataSetExclusionRecord>(Exclusion); }
    ZDataSetOffsetRecord* GetOffset() const { return PayloadOf<ZDataSetOffsetRecord>(Offset); }

private:
    template <class Payload>
    Payload* PayloadOf(qint32 type) const
    {
        return m_type == type ? dynamic_cast<Payload*>(m_payload.get()) : nullptr;
    }

    qint32 m_type;
    QUuid m_id;
    std::unique_ptr<ZDataSetTransactionPayload> m_payload;
};

using ZDataSetTransactionList = std::vector<std::unique_ptr<ZDataSetTransaction>>;

// Holds a data set's records while its owner rebuilds its values
// (ZDataSet::TakeTransactions, ZDataSet::ApplyTransactions). Destroying the
// holder destroys the records it still holds.
class ZDataSetTransactions {
public:
    ZDataSetTransactions() = default;
    ZDataSetTransactions(const ZDataSetTransactions&) = delete;
    ZDataSetTransactions& operator=(const ZDataSetTransactions&) = delete;

    // The first index after every point the records touch, so that an owner
    // re-applies them only once its rebuilt values reach that far. Computed
    // on the first call and kept.
    quint32 GetAffectedEnd();

    ZDataSetTransactionList& GetTransactions() { return m_transactions; }
    const ZDataSetTransactionList& GetTransactions() const { return m_transactions; }

private:
    // 0 until computed.
    quint32 m_affectedEnd = 0;
    ZDataSetTransactionList m_transactions;
};
