#pragma once

#include "data/datasets/ZDataSetTransaction.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <map>
#include <memory>

// What a calculated column sets aside before its formula changes, so that an
// undo of the change gives the user's work back: the stored data sets it
// deleted (kept for undelete) and the edits it took out of edited data sets.
struct CalculationEditSnapshot {
    QList<QUuid> DeletedStoredDataSets;
    std::map<QUuid, std::unique_ptr<ZDataSetTransactions>> Transactions;
};
