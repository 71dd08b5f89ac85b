#pragma once

#include "data/datasets/IDataRead.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

namespace Conditions {
class ICondition;
}

// What the adapters that watch a column for a condition share: the samples
// of one change tested in one block, and the firing with the time of the
// sample that passed.
namespace ConditionSampleTest {

// The index of the first of the samples first to last that the condition
// passes, skipping those that cannot be compared; IDataRead::NoIndex when
// none does or the block cannot be read. The buffer is reused call to call.
unsigned FindFirstPassing(const ZData::IDataRead& reader, Conditions::ICondition& condition, unsigned first,
                          unsigned last, QVector<ZDataValue>& buffer);
// Fires the condition with the time of the sample (NaN for an imaginary one).
void FireAt(const ZData::IDataRead& reader, Conditions::ICondition& condition, unsigned index);

}  // namespace ConditionSampleTest
