/*
 * Runs a bundle's interpolation requests through a controller that is made on the first request.
 * Results come back through an event and go on to HandleInterpolatedValues. When the controller
 * reports that it is idle, the bundle detaches from it and queues a task for its disposal.
 */
#include "core/events/ZDelegate.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/bundles/search/ZInterpolationController.h"
#include "data/inputs/ZDataInput.h"

namespace {

using ResultsDelegate = ZTwoArgDelegate<ZDataBundle, ZDataBundle, ZInterpolationController&,
                                        ZData::ZInterpolatedValuesResultArgs&>;
using IdleDelegate = ZOneArgDelegate<ZDataBundle, ZDataBundle, ZInterpolationController&>;

}  // namespace

void ZDataBundle::RequestInterpolation(int kind, ZDataInput* input, ZDataInput* otherInput, const ZDataValue& data)
{
    // The handlers are added only together with a new controller; adding them on each request
    // would deliver every result several times.
    if (m_interpolationController == nullptr) {
        m_interpolationController = std::make_unique<ZInterpolationController>();
        m_interpolationController->InterpolatedValuesResult.AddHandler(
            ResultsDelegate(this, &ZDataBundle::OnInterpolatedValues));
        m_interpolationController->InterpolationIdle.AddHandler(IdleDelegate(this, &ZDataBundle::OnInterpolationIdle));
    }
    m_interpolationController->RequestInterpolation(kind, input, otherInput, data);
}

void ZDataBundle::OnInterpolatedValues(ZInterpolationController& controller,
                                       ZData::ZInterpolatedValuesResultArgs& args)
{
    HandleInterpolatedValues(controller, args);
}

void ZDataBundle::OnInterpolationIdle(ZInterpolationController& controller)
{
    // The handlers are removed by building delegates equal to those that were added, so the object
    // and method named here must match RequestInterpolation.
    controller.InterpolatedValuesResult.RemoveHandler(ResultsDelegate(this, &ZDataBundle::OnInterpolatedValues));
    controller.InterpolationIdle.RemoveHandler(IdleDelegate(this, &ZDataBundle::OnInterpolationIdle));
    // The controller is not destroyed here, because it is still raising the event that led to this
    // call and would be deleted beneath its own code.
    AppendTask(InterpolationDisposalTask, nullptr);
}

void ZDataBundle::DisposeInterpolationController()
{
    m_interpolationController.reset();
}

void ZDataBundle::StopInterpolationReading(const ZDataInput& input)
{
    // Without a controller no interpolation is reading the input, so there is nothing to stop.
    if (m_interpolationController != nullptr)
        m_interpolationController->StopReading(input);
}
