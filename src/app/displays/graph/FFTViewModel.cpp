/*
 * Answers the spectrum view's two own requests and passes the others to the scope. The
 * normalization flag is the state that ties the methods together: a request changes it and pushes
 * it to the existing FFT bundles, the workbook stores it, and a bundle configured later picks it
 * up. The burst and trigger overrides replace whatever mode is asked for with fixed values, so the
 * scope's code runs unchanged on top of them.
 */
#include "app/displays/graph/FFTViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "core/support/XmlAttributes.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/bundles/kinds/IDataBundleFFT.h"
#include "data/repository/IRepository.h"

#include <QtXml/QDomElement>

namespace {

constexpr char kNormalizeData[] = "NormalizeData";
constexpr char kMeasurementEUID[] = "measurementEUID";
const QString kNormalizeDataElement = QStringLiteral("FFTNormalizeData");
constexpr int kNoBurst = 0;
constexpr int kFFTTriggerMode = 0;
constexpr int kFFTBurstChoice = 1;

}  // namespace

FFTViewModel::FFTViewModel(const QUuid& id) : ScopeViewModel(id, ViewModelType) {}

void FFTViewModel::HandleRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> function = FunctionCode(params);
    // Without a function code the reply stays as it came in, and the scope is not asked either.
    if (!function)
        return;
    switch (*function) {
    case SetNormalizeDataFunction:
        SetNormalizeData(params, reply);
        break;
    case GetPeriodFunction:
        // A period request without the measurement's id writes nothing into the reply.
        if (const std::string* euid = HandlerParams::Text(params, kMeasurementEUID))
            SetSamplePeriodResult(HandlerParams::ParseEuid(*euid), reply);
        break;
    default:
        ScopeViewModel::HandleRequest(params, reply);
        break;
    }
}

void FFTViewModel::SetNormalizeData(const JsonObject& params, JSONRPCResponse& reply)
{
    // Set before the flag is read, so a request without the flag is still answered with an empty
    // object while the setting stays as it was.
    reply.result = JsonObject{};
    const std::optional<bool> normalize = HandlerParams::Flag(params, kNormalizeData);
    if (!normalize)
        return;
    m_normalizeData = *normalize;
    for (const QUuid& interfaceId : DataInterfaceIds()) {
        // The cast skips an id that yields no bundle as well as a bundle that is not an FFT one.
        if (auto* spectrum = dynamic_cast<ZData::IDataBundleFFT*>(GetDataInterface(interfaceId)))
            spectrum->SetNormalization(m_normalizeData);
    }
}

void FFTViewModel::SaveToXml(QDomElement& element)
{
    ScopeViewModel::SaveToXml(element);
    QDomElement normalize = AppendChildElement(element, kNormalizeDataElement);
    WriteIntAttribute(normalize, kNormalizeDataElement, m_normalizeData ? 1 : 0);
}

void FFTViewModel::LoadFromXml(const QDomElement& element)
{
    ScopeViewModel::LoadFromXml(element);
    const QDomElement normalize = element.firstChildElement(kNormalizeDataElement);
    // A workbook element without this child keeps the current flag instead of resetting it to
    // false.
    if (normalize.isNull())
        return;
    bool flag = false;
    ReadBoolAttribute(normalize, kNormalizeDataElement, flag);
    m_normalizeData = flag;
}

ZData::IDataBundle* FFTViewModel::CreateDataInterfaceBundle()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository == nullptr ? nullptr : repository->CreateBundleFFT(this);
}

void FFTViewModel::ConfigureDataInterfaceBundle(ZData::IDataBundle& bundle)
{
    // This is how a new bundle gets the flag, since SetNormalizeData reaches only the interfaces
    // that exist when it runs. The scope's own configuration is not called here, so a step added
    // there does not reach spectra.
    if (auto* spectrum = dynamic_cast<ZData::IDataBundleFFT*>(&bundle))
        spectrum->SetNormalization(m_normalizeData);
    FollowDataInterface(bundle);
}

void FFTViewModel::SetBurstMode(int)
{
    // The asked mode is dropped: a call with 3 sets 0, and so does a call with the 1 that
    // ChooseBurstMode returns.
    ScopeViewModel::SetBurstMode(kNoBurst);
}

void FFTViewModel::SetTriggerMode(int)
{
    ScopeViewModel::SetTriggerMode(kFFTTriggerMode);
}

int FFTViewModel::ChooseBurstMode(const ScopeTriggerOptions&)
{
    return kFFTBurstChoice;
}

void FFTViewModel::GetSpectrumAnchor(const QUuid& axisId, const QUuid& interfaceId, bool getSlope,
                                     JSONRPCResponse& reply)
{
    ZData::IDataBundle2D* spectrum = AnchorInterface(axisId, interfaceId, reply);
    // AnchorInterface was given the reply, so a failed check leaves here with whatever it wrote
    // there.
    if (spectrum == nullptr)
        return;
    const int count = spectrum->GetAlignedCount();
    if (count <= 0) {
        reply.result = JsonObject{};
        return;
    }
    const int anchor = SelectionAnchorIndex(*spectrum);
    // An anchor outside the spectrum falls back to the middle: with 5 points and an anchor of -1
    // or 5, index 5 / 2 = 2 is used. The check for an empty spectrum above makes that middle index
    // valid.
    reply.result = AnchorPointResult(*spectrum, anchor >= 0 && anchor < count ? anchor : count / 2, getSlope);
}

bool FFTViewModel::SetIndependentAxisColumnFixed(const QString& euidText, int unitType)
{
    const bool changed = GraphViewModel::SetIndependentAxisColumn(euidText, unitType, nullptr);
    // Set on every call, even when the column stayed the same, so the margins do not depend on the
    // result returned.
    XAxisRecord().absoluteMargins = true;
    return changed;
}
