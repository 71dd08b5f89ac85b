/*
 * Reports an empty frame range: both bounds and the result are 0.
 */
#include "data/repository/SurrogateTimeSync.h"

int SurrogateTimeSync::GetFrameRange(int& first, int& last) const
{
    first = 0;
    last = 0;
    return 0;
}
