#pragma once

#include "data/values/ZDataToken.h"

// The token with that unit type, whether or not the units convert (the
// token's own setter keeps its unit unless they do).
inline ZDataToken TokenWithUnit(const ZDataToken& token, int unit)
{
    ZDataToken changed(token.GetEUID(), token.GetDataSetID(), token.GetDataSourceType(), unit);
    changed.SetRow(token.GetRow());
    return changed;
}
