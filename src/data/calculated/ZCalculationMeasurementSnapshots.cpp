/*
 * Edits are set aside on a stack while a calculation is redone: taking a snapshot deletes the data
 * sets stored in full and lifts the transactions out of the edited ones, and restoring pops the
 * newest snapshot. Restored transactions are not applied here but wait in m_pendingTransactions,
 * keyed by data set id.
 */
#include "data/calculated/ZCalculationMeasurement.h"

#include "data/calculated/CalculationEditSnapshot.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetTransaction.h"

#include <memory>

bool ZCalculationMeasurement::TakeEditSnapshot(bool keepDeleted)
{
    auto snapshot = std::make_unique<CalculationEditSnapshot>();
    bool deletedStored = false;
    // Deleting changes the map, so the ids are taken first.
    const QList<QUuid> ids = DataSets().keys();
    for (const QUuid& id : ids) {
        const auto type = m_calcDataTypes.constFind(id);
        if (type == m_calcDataTypes.cend())
            continue;
        if (type.value() == StoredInFull) {
            DeleteDataSet(id, keepDeleted);
            if (keepDeleted)
                snapshot->DeletedStoredDataSets.append(id);
            deletedStored = true;
        } else if (type.value() == ComputedAndEdited && keepDeleted) {
            auto holder = std::make_unique<ZDataSetTransactions>();
            if (ZDataSet* dataSet = GetDataSetByID(id))
                dataSet->TakeTransactions(*holder);
            snapshot->Transactions[id] = std::move(holder);
        }
    }
    // Pushed even when nothing was collected, so one restore always matches one take.
    m_editSnapshots.push_back(std::move(snapshot));
    m_pendingTransactions.clear();
    return deletedStored;
}

bool ZCalculationMeasurement::RestoreEditSnapshot()
{
    if (m_editSnapshots.empty())
        return false;
    // Ownership leaves the stack before pop_back, which would otherwise destroy the snapshot still
    // needed below.
    std::unique_ptr<CalculationEditSnapshot> snapshot = std::move(m_editSnapshots.back());
    m_editSnapshots.pop_back();
    for (const QUuid& id : std::as_const(snapshot->DeletedStoredDataSets)) {
        UndeleteDataSet(id);
        SubscribeDataSet(id, true);
    }
    // Has to be read before the next line moves the transaction map away.
    const bool heldSomething = !snapshot->DeletedStoredDataSets.isEmpty() || !snapshot->Transactions.empty();
    m_pendingTransactions = std::move(snapshot->Transactions);
    return heldSomething;
}
