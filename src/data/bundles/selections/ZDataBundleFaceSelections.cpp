/*
 * Hands out the manager's selection of an input, as it stands or first set to a value or row
 * range. These getters also apply what they return: the set is looked up or made, updated, and
 * only then returned.
 */
#include "data/bundles/base/ZDataBundleFace.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/values/ZDataValue.h"

namespace {

// The manager's selection of the input, adjusted, applied through the kind's
// own UpdateSelection and marked as this bundle's.
template <class Adjust>
ZSelection AppliedInputSelection(ZDataBundleFace& bundle, int i, Adjust adjust)
{
    ZSelection selection;
    if (!bundle.LookUpInputSelection(i, selection))
        return ZSelection();
    adjust(selection);
    // Goes by reference and may rewrite the rows into reference numbering, so the caller can get
    // back other rows than it asked for.
    static_cast<ZData::IDataBundle&>(bundle).UpdateSelection(i, selection, 0);
    selection.SetOwnerBundle(&bundle);
    return selection;
}

}  // namespace

ZSelection ZDataBundleFace::GetInputSelection(int i)
{
    return AppliedInputSelection(*this, i, [](ZSelection&) {});
}

ZSelection ZDataBundleFace::GetInputSelection(int i, const ZDataValue& begin, const ZDataValue& end)
{
    return AppliedInputSelection(*this, i, [&](ZSelection& selection) { selection.SetValueRange(begin, end); });
}

ZSelection ZDataBundleFace::GetInputSelection(int i, int begin, int end)
{
    return AppliedInputSelection(*this, i, [&](ZSelection& selection) {
        selection.SetIndexRange(static_cast<quint32>(begin), static_cast<quint32>(end));
    });
}
