// The module's information requests: its listener id, the spectrometer in
// use, the module's columns, a description of one column, the calibration
// check and the points of a built-in reference spectrum.
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryKeys.h"
#include "app/spectrometry/requests/SpectrometryReplyKeys.h"
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/UnitIds.h"
#include "data/values/ZDataValue.h"
#include "hardware/api/IInterface.h"
#include "hardware/manager/ZHWResourceInfo.h"

#include <QtCore/QVector>

namespace {

using namespace SpectrometryRequestParameters;

// The group kind of the data sets that make a column count as having runs.
constexpr int kRunDataSetKind = 13;
// Both bounds belong to the range: keys 1 and 10 are accepted, 0 and 11 are refused.
constexpr int kFirstReferenceSpectrum = 1;
constexpr int kLastReferenceSpectrum = 10;
// Unsigned like the sample count, because std::min needs both arguments to have the same type.
constexpr unsigned kMostReferencePoints = 100;

// Keeps the order of the values, so two lists converted separately still match index by index.
JsonArray ToNumbers(const QVector<ZDataValue>& values)
{
    JsonArray numbers;
    numbers.reserve(static_cast<std::size_t>(values.size()));
    for (const ZDataValue& value : values)
        numbers.emplace_back(value.ToDouble());
    return numbers;
}

// Describes a column that has no measurement object behind it, with the keys filled in by hand.
// The one unit argument goes out both as the default unit and as the unit type, and the column is
// reported as having no runs.
JsonObject ColumnDescription(int type, const std::string& name, const std::string& euid, const std::string& unitName,
                             int unit, bool enabled)
{
    return {{JsonKeys::measurementType, type}, {JsonKeys::measurementName, name},
            {JsonKeys::measurementEUID, euid},  {JsonKeys::measurementHasRuns, false},
            {JsonKeys::defaultUnitId, unit},    {JsonKeys::unitName, unitName},
            {JsonKeys::unitType, unit},         {JsonKeys::enabled, enabled},
            {JsonKeys::IndependentType, 0}};
}

}  // namespace

// Without a controller the reply still has its key, holding the text of a null id. With one, a
// missing id is created and stored first, so repeated requests get the same id. GetListenerIDs
// does the same but also ends the loading phase, which this request leaves untouched.
JsonObject SpectrometryModuleViewModel::GetEventListenerID(const JsonObject&)
{
    QUuid id;
    if (m_controller) {
        if (m_controller->GetListenerId().isNull())
            m_controller->SetListenerId(ZExperimentUIDManager::Instance().CreateUID());
        id = m_controller->GetListenerId();
    }
    return {{SpectrometryKeys::ListenerID, HandlerParams::EuidText(id)}};
}

// The reply grows in steps. With no controller or no interface it is just "not connected"; an
// interface adds its real connection state, and the details flag decides about the rest.
JsonObject SpectrometryModuleViewModel::GetSpectrometerInfo(const JsonObject& params)
{
    Drosk::IInterface* interface = m_controller ? m_controller->GetSpectrometerInterface() : nullptr;
    if (interface == nullptr)
        return {{SpectrometryKeys::Connected, false}};
    JsonObject reply{{SpectrometryKeys::Connected, interface->IsConnected()}};
    bool described = false;
    // Presence and value of the flag count separately. Left out, the reply holds the connection
    // state alone; sent as false, it adds the connection kind and the id; sent as true, it also
    // adds the name, type and firmware version.
    if (ReadFlag(params, SpectrometryKeys::Details, described)) {
        reply[SpectrometryKeys::ConnType] = interface->GetConnectionKind();
        reply[SpectrometryKeys::SpecEUID] = HandlerParams::EuidText(interface->GetUuid());
        if (described) {
            reply[SpectrometryKeys::SpecName] =
                HandlerParams::Utf8(SpectrometerController::GetInterfaceDisplayName(interface));
            reply[SpectrometryKeys::SpecType] =
                HandlerParams::Utf8(ZHWResourceInfo::Instance().GetInterfaceName(interface->GetType()));
            reply[SpectrometryKeys::FwVersion] = HandlerParams::Utf8(interface->GetFirmwareVersion());
        }
    }
    return reply;
}

JsonObject SpectrometryModuleViewModel::GetModuleSourceIDs(const JsonObject& params)
{
    if (!m_controller)
        return {{SpectrometryKeys::Started, false}};
    QList<QUuid> ids;
    m_controller->GetDataSourceIds(ids);
    JsonObject reply{{SpectrometryKeys::Started, true}};
    SetEuidListKey(reply, SpectrometryKeys::MeasEUIDList, ids);
    bool withUnit = false;
    // The unit text is added when the flag was both readable and true; otherwise the key is
    // absent, not empty.
    if (ReadFlag(params, SpectrometryKeys::GetUnitNames, withUnit) && withUnit)
        reply[SpectrometryKeys::ConcUnitName] = HandlerParams::Utf8(m_controller->GetConcentrationUnitText(true));
    return reply;
}

// Looks in the repository first, then compares with the controller's concentration-versus-time id,
// and finally falls back to a blank description. A request without an id text gets an empty object
// instead, so the two failures can be told apart.
JsonObject SpectrometryModuleViewModel::GetMeasurementDescription(const JsonObject& params)
{
    QString text;
    if (!ReadString(params, JsonKeys::measurementEUID, text))
        return {};
    // Malformed text gives a null id. Both lookups below exclude null ids, so such a request ends
    // at the blank description; without that test a null id could match a concentration id that is
    // itself null.
    const QUuid id(text);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (ZData::IDataMeasurement* measurement =
            repository != nullptr && !id.isNull() ? repository->GetSourceWithDataSets(id) : nullptr) {
        JsonObject description;
        BuildMeasurementJson(description, *measurement, measurement->GetDataSetCount(kRunDataSetKind) > 0, false);
        return description;
    }
    // The concentration-versus-time column lives on the page only: a
    // calculation in the custom concentration unit.
    if (m_controller && !id.isNull() && id == m_controller->GetConcentrationVsTimeId())
        return ColumnDescription(ZDataSourceType::Calculation, "Concentration", text.toStdString(),
                                 HandlerParams::Utf8(m_controller->GetConcentrationUnitText(true)),
                                 UnitIds::CustomUnit, true);
    // The blank description is disabled and carries a null id, not the id that was asked for.
    return ColumnDescription(0, "", HandlerParams::EuidText(QUuid()), "", 0, false);
}

JsonObject SpectrometryModuleViewModel::CheckCalibration(const JsonObject&)
{
    return ReplySuccess(m_controller != nullptr);
}

// Goes from key to token, from token to data read, and from there to two number lists of equal
// length. Each stage that yields nothing answers "success": false, so a reply with points is
// complete.
JsonObject SpectrometryModuleViewModel::GetReferenceSpectrum(const JsonObject& params)
{
    int key = 0;
    if (!m_controller || !ReadInteger(params, SpectrometryKeys::RefSpectrum, key) || key < kFirstReferenceSpectrum ||
        key > kLastReferenceSpectrum)
        return ReplySuccess(false);
    // The controller maps the key to a token. A token with a null id is not looked up, which leads
    // to the refusal below.
    const ZDataToken token = m_controller->GetReferenceSpectrumToken(key);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataRead* read =
        repository != nullptr && !token.GetEUID().isNull() ? repository->GetDataReadByToken(token) : nullptr;
    if (read == nullptr || read->GetSampleCount() == 0)
        return ReplySuccess(false);
    // Longer spectra are cut, not thinned out: of 250 samples the first 100 are sent, while a
    // spectrum of 40 is sent whole. The count starts at 1 or more, since an empty read has already
    // been refused.
    unsigned count = std::min(read->GetSampleCount(), kMostReferencePoints);
    QVector<ZDataValue> wavelengths;
    QVector<ZDataValue> values;
    if (read->GetIndependentValues(0, count, wavelengths) != ZDataResultCode::NoError ||
        read->GetDependentValues(0, count, values) != ZDataResultCode::NoError || count == 0)
        return ReplySuccess(false);
    // Both lists get the same length, so that each wavelength stands at the index of its value in
    // the reply.
    wavelengths.resize(static_cast<int>(count));
    values.resize(static_cast<int>(count));
    return {{SpectrometryKeys::RefSpectrum, key},
            {SpectrometryKeys::XValues, ToNumbers(wavelengths)},
            {SpectrometryKeys::YValues, ToNumbers(values)},
            {SpectrometryKeys::Success, true}};
}
