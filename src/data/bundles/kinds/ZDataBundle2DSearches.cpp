#include "data/bundles/kinds/ZDataBundle2D.h"

#include "data/bundles/search/ZInterpolationController.h"
#include "data/bundles/search/ZInterpolationRecords.h"
#include "data/values/ZDataValue.h"

// Interpolation and nearest-point search of the (x, y) bundle: the base's
// controller reads Y at an X value, the finder searches the aligned points.

void ZDataBundle2D::RequestInterpolation(int mode, const ZDataValue& data, unsigned input)
{
    if (input > 1)
        return;
    ZDataBundle::RequestInterpolation(mode, m_yInput, m_xInput, data);
}

void ZDataBundle2D::StopInterpolation()
{
    if (ZInterpolationController* controller = GetInterpolationController())
        controller->Cancel();
}

void ZDataBundle2D::HandleInterpolatedValues(ZInterpolationController&, ZData::ZInterpolatedValuesResultArgs& args)
{
    InterpolatedValues.Raise(*this, args);
}

void ZDataBundle2D::FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                                     bool searchDisabled)
{
    m_nearestPoint.Find(targetX, targetY, weightX, weightY, searchDisabled);
}
