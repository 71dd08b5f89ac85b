/*
 * Reads the trigger options from a page request or a workbook element, writes them back to the
 * workbook and judges whether they can be sampled. The two sources are treated differently: a
 * request is taken whole or refused, while a workbook is read field by field over the values
 * already held. Both use the same checks on the sample period and the post-trigger length, so a
 * change to those checks affects both. The times before and after the trigger are in seconds; the
 * threshold and the sample period carry a unit of their own.
 */
#include "app/displays/graph/ScopeTriggerOptions.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "core/support/XmlAttributes.h"

#include <QtXml/QDomElement>

#include <cmath>

namespace {

constexpr char kSetTriggerOptions[] = "SetTriggerOptions";

// A number and a unit code from {"Value": v, "UnitType": u}; the unit
// truncated toward zero, nothing when it does not fit an int.
struct RequestQuantity {
    double value = 0.0;
    std::optional<int> unit;
};

RequestQuantity ReadRequestQuantity(const JsonObject& options, const char* key)
{
    const JsonObject& quantity = RequiredParams::ObjectMember(options, kSetTriggerOptions, key);
    RequestQuantity read;
    // A unit that does not fit an int is passed on as empty rather than raised, so FromRequest can
    // refuse the options after all keys are read.
    read.unit = HandlerParams::TruncateToInt(RequiredParams::Number(quantity, kSetTriggerOptions, ScopeKeys::UnitType));
    read.value = RequiredParams::Number(quantity, kSetTriggerOptions, ScopeKeys::Value);
    return read;
}

// The attribute's number when it is there and finite.
std::optional<double> FiniteAttribute(const QDomElement& element, const char* name)
{
    double value = 0.0;
    // Infinity and NaN count as missing here, which lets the loader keep its earlier value.
    if (!ReadDoubleAttribute(element, QString::fromLatin1(name), value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> IntAttribute(const QDomElement& element, const char* name)
{
    int value = 0;
    if (!ReadIntAttribute(element, QString::fromLatin1(name), value))
        return std::nullopt;
    return value;
}

bool IsUsablePeriod(const SamplingRate& rate)
{
    // ConvertToUnit changes the object it is called on, so a copy spares the caller's rate.
    SamplingRate seconds = rate;
    if (!seconds.ConvertToUnit(UnitIds::Seconds))
        return false;
    const double period = seconds.ToDouble();
    return std::isfinite(period) && period > 0.0;
}

bool IsUsableLength(const ZDuration& length)
{
    // The number is taken as seconds without conversion, so callers must build the length in
    // seconds. Unlike the period, 0 is allowed.
    const double seconds = length.ToDouble();
    return std::isfinite(seconds) && seconds >= 0.0;
}

}  // namespace

std::optional<ScopeTriggerOptions> ScopeTriggerOptions::FromRequest(const JsonObject& options)
{
    ScopeTriggerOptions read;
    read.SwitchingDataSource =
        HandlerParams::ParseEuid(RequiredParams::Text(options, kSetTriggerOptions, ScopeKeys::SwitchingDataSource));
    const RequestQuantity threshold = ReadRequestQuantity(options, ScopeKeys::Threshold);
    const std::optional<int> triggerMode =
        HandlerParams::TruncateToInt(RequiredParams::Number(options, kSetTriggerOptions, ScopeKeys::TriggerMode));
    const std::optional<int> frameMode =
        HandlerParams::TruncateToInt(RequiredParams::Number(options, kSetTriggerOptions, ScopeKeys::FrameMode));
    const JsonObject& lengths = RequiredParams::ObjectMember(options, kSetTriggerOptions, ScopeKeys::DataLength);
    const double preTrigger = RequiredParams::Number(lengths, kSetTriggerOptions, ScopeKeys::PreTrigger);
    const double postTrigger = RequiredParams::Number(lengths, kSetTriggerOptions, ScopeKeys::PostTrigger);
    read.OneShot = RequiredParams::Flag(options, kSetTriggerOptions, ScopeKeys::OneShot);
    const RequestQuantity rate = ReadRequestQuantity(options, ScopeKeys::SampleRate);
    // Tested only after every key is read: a request with a trigger mode of 3000000000 and no
    // SampleRate raises the error for the key instead of returning nothing.
    if (!threshold.unit || !triggerMode || !frameMode || !rate.unit)
        return std::nullopt;
    read.Threshold = ZPhysicalQuantity(threshold.value, *threshold.unit);
    read.TriggerMode = *triggerMode;
    read.FrameMode = *frameMode;
    read.PreTrigger = ZDuration(preTrigger, UnitIds::Seconds);
    read.PostTrigger = ZDuration(postTrigger, UnitIds::Seconds);
    read.SampleRate = SamplingRate(rate.value, *rate.unit);
    if (!read.IsApplicable())
        return std::nullopt;
    return read;
}

bool ScopeTriggerOptions::IsApplicable() const
{
    return IsUsablePeriod(SampleRate) && IsUsableLength(PostTrigger);
}

double ScopeTriggerOptions::SamplePeriodSeconds() const
{
    SamplingRate seconds = SampleRate;
    // Converts a copy, so the stored period keeps the unit it was given in.
    return seconds.ConvertToUnit(UnitIds::Seconds) ? seconds.ToDouble() : std::nan("");
}

void ScopeTriggerOptions::SaveToXml(QDomElement& parent) const
{
    QDomElement trigger = AppendChildElement(parent, QString::fromLatin1(ScopeKeys::TriggerElement));
    if (trigger.isNull())
        return;
    trigger.setAttribute(QString::fromLatin1(ScopeKeys::TriggerEUID), SwitchingDataSource.toString(QUuid::WithBraces));
    // The level and its unit go into two attributes, unconverted, so loading has to pair them
    // again.
    WriteDoubleAttribute(trigger, QString::fromLatin1(ScopeKeys::TriggerThreshold), Threshold.ToDouble());
    WriteIntAttribute(trigger, QString::fromLatin1(ScopeKeys::TriggerThresholdUnitType), Threshold.GetUnit());
    WriteIntAttribute(trigger, QString::fromLatin1(ScopeKeys::TriggerModeAttribute), TriggerMode);
    WriteIntAttribute(trigger, QString::fromLatin1(ScopeKeys::TriggerFrameMode), FrameMode);
    // The two lengths are saved without a unit; LoadFromXml relies on them being seconds.
    WriteDoubleAttribute(trigger, QString::fromLatin1(ScopeKeys::TriggerPreTriggerLength), PreTrigger.ToDouble());
    WriteDoubleAttribute(trigger, QString::fromLatin1(ScopeKeys::TriggerPostTriggerLength), PostTrigger.ToDouble());
    WriteDoubleAttribute(trigger, QString::fromLatin1(ScopeKeys::TriggerSampleRate), SampleRate.ToDouble());
    WriteIntAttribute(trigger, QString::fromLatin1(ScopeKeys::TriggerSampleRateUnitType), SampleRate.GetUnit());
}

bool ScopeTriggerOptions::LoadFromXml(const QDomElement& parent)
{
    const QDomElement trigger = parent.firstChildElement(QString::fromLatin1(ScopeKeys::TriggerElement));
    if (trigger.isNull())
        return false;
    SwitchingDataSource = QUuid(trigger.attribute(QString::fromLatin1(ScopeKeys::TriggerEUID)));

    const std::optional<double> threshold = FiniteAttribute(trigger, ScopeKeys::TriggerThreshold);
    const int thresholdUnit = IntAttribute(trigger, ScopeKeys::TriggerThresholdUnitType).value_or(Threshold.GetUnit());
    // Number and unit fall back separately: a saved 5 without a unit becomes 5 in the unit held so
    // far.
    Threshold = ZPhysicalQuantity(threshold.value_or(Threshold.ToDouble()), thresholdUnit);
    TriggerMode = IntAttribute(trigger, ScopeKeys::TriggerModeAttribute).value_or(TriggerMode);
    FrameMode = IntAttribute(trigger, ScopeKeys::TriggerFrameMode).value_or(FrameMode);
    if (const std::optional<double> pre = FiniteAttribute(trigger, ScopeKeys::TriggerPreTriggerLength))
        PreTrigger = ZDuration(*pre, UnitIds::Seconds);
    if (const std::optional<double> post = FiniteAttribute(trigger, ScopeKeys::TriggerPostTriggerLength);
        post && IsUsableLength(ZDuration(*post, UnitIds::Seconds)))
        PostTrigger = ZDuration(*post, UnitIds::Seconds);

    // The period and its unit only make sense together.
    const std::optional<double> rate = FiniteAttribute(trigger, ScopeKeys::TriggerSampleRate);
    const std::optional<int> rateUnit = IntAttribute(trigger, ScopeKeys::TriggerSampleRateUnitType);
    // A missing half is filled from the current period, then the pair is checked as a whole. A
    // saved period of 0 therefore leaves both number and unit as they were, even if the saved unit
    // was good.
    const SamplingRate loaded(rate.value_or(SampleRate.ToDouble()), rateUnit.value_or(SampleRate.GetUnit()));
    if (IsUsablePeriod(loaded))
        SampleRate = loaded;
    // True means that the element was there, not that each attribute was usable.
    return true;
}
