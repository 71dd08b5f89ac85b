#pragma once

#include "data/values/ZDataValue.h"

// Copies a value field by field. The value type packs its number behind the
// attribute word, so a whole copy of a value that was just written field by
// field reads across both writes and stalls the processor; on the row path
// values are copied this way.
inline void CopyValue(const ZDataValue& from, ZDataValue& to)
{
    const quint32 attributes = from.GetAttributes();
    to = from.GetStoredValue();
    to.SetAttributes(attributes);
}

// The same, the flags reduced to the pending bit.
inline void CopyKeepingPendingFlag(const ZDataValue& from, ZDataValue& to)
{
    const quint32 attributes = from.GetAttributes();
    to = from.GetStoredValue();
    to.SetAttributes(attributes & (ZDataValue::KindMask | ZDataValue::Pending));
}
