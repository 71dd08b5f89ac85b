#include "app/engine/shim/QuarvoLibShim.h"

// Sensor stashes come from opened workbooks, adapters are placed on
// channels and gates paired at the page's request. No workbook brings
// stashes yet and the page places nothing yet, so none of these applies.

bool QuarvoLibShim::ApplySensorStash(QLSSensor&)
{
    return false;
}

bool QuarvoLibShim::HasSensorStashForChannel(const Drosk::IInterfaceChannel&) const
{
    return false;
}

void QuarvoLibShim::ApplySensorStashesForInterface(Drosk::IInterface&) {}

void QuarvoLibShim::PruneChannelMap() {}

bool QuarvoLibShim::LinkGateSensors(QLSSensor&, QLSSensor&)
{
    return false;
}

bool QuarvoLibShim::PlacePendingSensor(Drosk::IInterfaceChannel&)
{
    return false;
}
