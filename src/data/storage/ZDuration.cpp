/*
 * Converts a duration between units by handing ConvertThrough the TimeConversions table.
 */
#include "data/storage/ZDuration.h"

bool ZDuration::ConvertToUnit(int unit)
{
    return ConvertThrough(TimeConversions(), unit);
}
