/*
 * Builds ready-made selections, values and tokens for the selection tests, each selection under a
 * new random id.
 */
#include "data/bundles/selections/SelectionTestSupport.h"

namespace SelectionTests {

ZSelection RowSelection(const ZDataToken& token, quint32 first, quint32 last)
{
    ZSelection selection(QUuid::createUuid(), token);
    selection.SetIndexRange(first, last);
    return selection;
}

ZSelection ValueSelection(const ZDataToken& token, double low, double high)
{
    ZSelection selection(QUuid::createUuid(), token);
    selection.SetValueRange(ZDataValue(low), ZDataValue(high));
    return selection;
}

ZSelection RunOf(const ZSelection& parent, quint32 first, quint32 last)
{
    ZSelection run = RowSelection(parent.GetDataToken(), first, last);
    run.SetInternal(true);
    run.SetParentId(parent.GetId());
    // Copied once: a later change of the parent's active state does not reach the run.
    run.SetActive(parent.IsActive());
    return run;
}

ZDataValue Flagged(double value, quint32 bits)
{
    return ZDataValue(bits, value);
}

ZDataToken SomeToken()
{
    // New ids on each call, so the token matches no column of a test.
    return ZDataToken(QUuid::createUuid(), QUuid::createUuid(), 1000, 5);
}

}  // namespace SelectionTests
