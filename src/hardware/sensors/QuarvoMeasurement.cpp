#include "hardware/sensors/QuarvoMeasurement.h"

#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

QuarvoMeasurement::QuarvoMeasurement(int id) : m_id(id) {}

QuarvoMeasurement::~QuarvoMeasurement() = default;

void QuarvoMeasurement::SetMacro(std::unique_ptr<QuarvoMeasurementMacro> macro)
{
    m_macro = std::move(macro);
    if (m_macro)
        m_macro->GetDeliveryBuffer().SetMeasurement(this);
}

void QuarvoMeasurement::DeliverSamples(const MacroSamplePair* pairs, int count)
{
    if (m_internal || count <= 0 || NewData.HandlerCount() == 0)
        return;
    // The measurement face of the event record arrives with the full
    // measurement; subscribers tell measurements apart by the sender.
    Drosk::ZNewDataEventArgs args(&pairs->time, count, nullptr);
    NewData.Raise(*this, args);
}
