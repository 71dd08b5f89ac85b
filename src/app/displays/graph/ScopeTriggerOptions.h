#pragma once

#include "app/bridge/JsonValue.h"
#include "data/values/SamplingRate.h"
#include "data/values/UnitIds.h"
#include "data/values/ZDuration.h"
#include "data/values/ZPhysicalQuantity.h"

#include <QtCore/QUuid>

#include <optional>

class QDomElement;

// The names of the scope family's requests, replies, pushes and workbook
// element.
namespace ScopeKeys {
inline constexpr char TriggerOptions[] = "TriggerOptions";
inline constexpr char SwitchingDataSource[] = "SwitchingDataSource";
inline constexpr char Threshold[] = "Threshold";
inline constexpr char TriggerMode[] = "TriggerMode";
inline constexpr char FrameMode[] = "FrameMode";
inline constexpr char DataLength[] = "DataLength";
inline constexpr char PreTrigger[] = "PreTrigger";
inline constexpr char PostTrigger[] = "PostTrigger";
inline constexpr char OneShot[] = "OneShot";
inline constexpr char SampleRate[] = "SampleRate";
inline constexpr char Value[] = "Value";
inline constexpr char UnitType[] = "UnitType";
inline constexpr char FastestSampleRate[] = "FastestSampleRate";
inline constexpr char SlowestSampleRate[] = "SlowestSampleRate";
inline constexpr char ReturnValue[] = "ReturnValue";
inline constexpr char TriggerOptionsUpdated[] = "TriggerOptionsUpdated";

// The workbook's "Trigger" element and its attributes, in the order written.
inline constexpr char TriggerElement[] = "Trigger";
inline constexpr char TriggerEUID[] = "TriggerEUID";
inline constexpr char TriggerThreshold[] = "TriggerThreshold";
inline constexpr char TriggerThresholdUnitType[] = "TriggerThresholdUnitType";
inline constexpr char TriggerModeAttribute[] = "TriggerMode";
inline constexpr char TriggerFrameMode[] = "TriggerFrameMode";
inline constexpr char TriggerPreTriggerLength[] = "TriggerPreTriggerLength";
inline constexpr char TriggerPostTriggerLength[] = "TriggerPostTriggerLength";
inline constexpr char TriggerSampleRate[] = "TriggerSampleRate";
inline constexpr char TriggerSampleRateUnitType[] = "TriggerSampleRateUnitType";
}  // namespace ScopeKeys

// The trigger options of a scope or FFT view, as the page sends them and the
// workbook keeps them.
struct ScopeTriggerOptions {
    // A data source that stays sampled besides the ones on the axes.
    QUuid SwitchingDataSource;
    // The trigger level; the frame mode takes its bare number.
    ZPhysicalQuantity Threshold = ZPhysicalQuantity(0.0, UnitIds::Unitless);
    int TriggerMode = 1;
    // Kept and saved only.
    int FrameMode = 1;
    // Kept and saved only: the frame mode always gets no pre-trigger time.
    ZDuration PreTrigger = ZDuration(0.0, UnitIds::Seconds);
    // The sweep after the trigger; it chooses the burst mode.
    ZDuration PostTrigger = ZDuration(0.0035, UnitIds::Seconds);
    // Kept only: neither saved nor passed on.
    bool OneShot = false;
    // The triggered sensor's sample period.
    SamplingRate SampleRate = SamplingRate(0.05, UnitIds::Seconds);

    // The "TriggerOptions" object of a request, every key required: a
    // missing key or one of another JSON kind raises ViewModelRequestError.
    // Nothing when a code does not fit an int or the options are not
    // applicable.
    static std::optional<ScopeTriggerOptions> FromRequest(const JsonObject& options);

    // The sample period is finite, above zero and convertible to seconds,
    // and the post-trigger length finite and not negative: only such
    // options may reach the hardware.
    bool IsApplicable() const;
    // The sample period in seconds; NaN when it does not convert.
    double SamplePeriodSeconds() const;

    // Appends the "Trigger" element (the one-shot flag is not saved).
    void SaveToXml(QDomElement& parent) const;
    // Reads the parent's first "Trigger" element over these options; false
    // without one. An attribute that is missing, malformed or not usable
    // for its field keeps the value it had; the one-shot flag is kept.
    bool LoadFromXml(const QDomElement& parent);
};
