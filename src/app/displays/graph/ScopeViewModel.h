#pragma once

#include "app/displays/graph/GraphViewModel.h"
#include "app/displays/graph/ScopeTriggerOptions.h"

class ZEventArgs;

namespace Drosk {
class ISensor;
}  // namespace Drosk

// The back end of the page's oscilloscope view: a graph of fast, triggered
// sweeps of one sensor measurement against time. Beside the graph it keeps
// the page's trigger options and applies them to the hardware's frame mode
// and to the sensor on the first Y axis; while asked, each recording start
// samples only what the scope shows. Its time axis is fixed: it is never
// fitted to the data.
class ScopeViewModel : public GraphViewModel {
public:
    // The page's request codes of its own; every other code is the graph's.
    enum Function {
        SetTriggerOptionsFunction = 19,
        AttachToRecordingStartFunction = 44,
        DetachFromRecordingStartFunction = 45,
    };
    static constexpr int ViewModelType = 2;

    // Its subscription ends with it, as every handler host's does.
    explicit ScopeViewModel(const QUuid& id);

    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // The graph's element, then the "Trigger" element.
    void SaveToXml(QDomElement& element) override;
    // The graph's element, then the trigger options of a "Trigger" element,
    // which are applied; "TriggerOptionsUpdated" is pushed either way.
    void LoadFromXml(const QDomElement& element) override;
    void ConfigureDataInterfaceBundle(ZData::IDataBundle& bundle) override;

    // The experiment controller has set every sensor's rate for a recording
    // that is about to start sampling.
    virtual void OnSamplingRatesConfigured(ExperimentControls::IExperimentControl& control, ZEventArgs& args);
    // Switches off every hardware measurement that no axis shows and that is
    // not the source's, and marks sensors left with none inactive; sensors
    // of the on-board group other than the sound sensor are left alone.
    // Nothing for a null source.
    virtual void RestrictSampledMeasurements(const QUuid& switchingSource);
    // Puts the options on the frame mode and re-times the sensor of the first
    // Y axis, with sampling stopped around it when it ran. The outputs are
    // the period applied (s) and the sensor's slowest and fastest periods
    // (s), left empty without a sensor on the first Y axis.
    virtual bool ApplyTriggerOptions(const ScopeTriggerOptions& options, SamplingRate& period, SamplingRate& slowest,
                                     SamplingRate& fastest, int burstMode);
    // On the first data interface, when there is one.
    virtual void SetBurstMode(int mode);
    virtual void SetTriggerMode(int mode);
    // 1 for sweeps shorter than half a second, else 2.
    virtual int ChooseBurstMode(const ScopeTriggerOptions& options);

    const ScopeTriggerOptions& TriggerOptions() const { return m_triggerOptions; }

protected:
    // The graph kinds built on the scope pass their own type.
    ScopeViewModel(const QUuid& id, int type);

private:
    void SetTriggerOptions(const JsonObject& params, JSONRPCResponse& reply);
    void AttachToRecordingStart(bool attach);
    // The sensor measurement on the first Y axis, set as the frame mode's
    // trigger; null when the axis shows none.
    Drosk::ISensor* TriggerOnFirstYAxis(SamplingRate& slowest, SamplingRate& fastest);
    void RetimeTriggeredSensor(Drosk::ISensor& sensor, SamplingRate& period, const ScopeTriggerOptions& options);

    ScopeTriggerOptions m_triggerOptions;
};
