/*
 * Wraps the payload of a deletion, exclusion or offset edit in a record and works out how far a
 * list of such records reaches. The Make overloads take the type tag from the payload's static
 * type, so that tag and payload agree for the checked getters. GetAffectedEnd walks the list in
 * edit order and keeps its answer.
 */
#include "data/datasets/ZDataSetTransaction.h"

#include "core/support/ZExperimentUIDManager.h"

#include <algorithm>

namespace {
std::unique_ptr<ZDataSetTransaction> MakeWithNewId(qint32 type, std::unique_ptr<ZDataSetTransactionPayload> payload)
{
    return std::make_unique<ZDataSetTransaction>(type, ZExperimentUIDManager::Instance().CreateUID(),
                                                 std::move(payload));
}
}  // namespace

std::unique_ptr<ZDataSetTransaction> ZDataSetTransaction::Make(std::unique_ptr<ZDataSetDeletionRecord> deletion)
{
    return MakeWithNewId(Deletion, std::move(deletion));
}

std::unique_ptr<ZDataSetTransaction> ZDataSetTransaction::Make(std::unique_ptr<ZDataSetExclusionRecord> exclusion)
{
    return MakeWithNewId(Exclusion, std::move(exclusion));
}

std::unique_ptr<ZDataSetTransaction> ZDataSetTransaction::Make(std::unique_ptr<ZDataSetOffsetRecord> offset)
{
    return MakeWithNewId(Offset, std::move(offset));
}

quint32 ZDataSetTransactions::GetAffectedEnd()
{
    // An empty list already yields 1, so 0 is free to mark a missing answer. The first call fixes
    // the result, so the list has to be complete by then.
    if (m_affectedEnd != 0)
        return m_affectedEnd;
    // Every deletion before a point moves it on by the deleted count.
    quint32 furthest = 0;
    quint32 deleted = 0;
    for (const auto& transaction : m_transactions) {
        if (const ZDataSetDeletionRecord* deletion = transaction->GetDeletion()) {
            deleted += static_cast<quint32>(deletion->restoreCount);
            furthest = std::max(furthest, static_cast<quint32>(deletion->restoreIndex) + deleted);
        } else if (const ZDataSetExclusionRecord* exclusion = transaction->GetExclusion()) {
            // A deletion of 5 points at index 0 followed by a run ending at 20 gives 20 + 5 = 25,
            // and 26 is returned.
            for (const ZExclusionRecord& run : exclusion->runs) {
                if (static_cast<quint32>(run.lastIndex) > furthest)
                    furthest = static_cast<quint32>(run.lastIndex) + deleted;
            }
        }
    }
    m_affectedEnd = furthest + 1;
    return m_affectedEnd;
}
