/*
 * Tests a block of a column's samples against a condition with one read, and fires the condition
 * with the independent value of a chosen sample.
 */
#include "experiment/conditions/ConditionSampleTest.h"

#include "experiment/conditions/ICondition.h"

#include <algorithm>

namespace ConditionSampleTest {

unsigned FindFirstPassing(const ZData::IDataRead& reader, Conditions::ICondition& condition, unsigned first,
                          unsigned last, QVector<ZDataValue>& buffer)
{
    // Both ends count: samples 10 to 14 are 5 values.
    unsigned count = last - first + 1;
    if (reader.GetDependentValues(first, count, buffer) != ZDataResultCode::NoError)
        return ZData::IDataRead::NoIndex;
    const int passed = condition.FindFirstPassing(buffer.constData(), std::min(static_cast<int>(count), buffer.size()));
    // The position is relative to the block: 2 in a block from 10 is sample 12.
    return passed < 0 ? ZData::IDataRead::NoIndex : first + static_cast<unsigned>(passed);
}

void FireAt(const ZData::IDataRead& reader, Conditions::ICondition& condition, unsigned index)
{
    ZDataValue time;
    reader.GetIndependentValue(index, time);
    condition.Fire(time.ToDouble());
}

}  // namespace ConditionSampleTest
