#include "data/values/ZDuration.h"

bool ZDuration::ConvertToUnit(int unit)
{
    return ConvertThrough(TimeConversions(), unit);
}
