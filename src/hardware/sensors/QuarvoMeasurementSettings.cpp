#include "hardware/sensors/QuarvoMeasurement.h"

#include "core/support/XmlAttributes.h"
#include "core/text/ZLocaleSettings.h"
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <QtXml/QDomElement>

namespace {

const QString MeasurementSettingsIdAttribute = QStringLiteral("ID");
const QString MeasurementSettingsNameAttribute = QStringLiteral("Name");
const QString MeasurementSettingsUuidAttribute = QStringLiteral("EUID");
const QString MeasurementSettingsIseStateAttribute = QStringLiteral("ConfiguredISEState");
const QString MeasurementSettingsValueAttribute = QStringLiteral("Value");
const QString MeasurementSettingsChangeSignAttribute = QStringLiteral("ChangeSign");
const QString MeasurementSettingsPolynomialTag = QStringLiteral("PolynomialCal");

// Bit 1 of the ISE state: enabled; bit 0: shown.
constexpr int IseStateEnabledBit = 2;
constexpr int IseStateShownBit = 1;

bool IsConstantMacro(const QuarvoMeasurementMacro* macro)
{
    return dynamic_cast<const QuarvoMacroConstant*>(macro) != nullptr;
}

}  // namespace

bool QuarvoMeasurement::SaveSettings(QDomElement& element) const
{
    WriteIntAttribute(element, MeasurementSettingsIdAttribute, m_id);
    element.setAttribute(MeasurementSettingsNameAttribute, m_name);
    element.setAttribute(MeasurementSettingsUuidAttribute, m_uuid.toString());
    if (m_isISE) {
        const int state = (m_disabled ? 0 : IseStateEnabledBit) + (m_internal ? 0 : IseStateShownBit);
        WriteIntAttribute(element, MeasurementSettingsIseStateAttribute, state);
    }
    if (!m_storeValueOnSensor && IsConstantMacro(m_macro.get()))
        WriteDoubleAttribute(element, MeasurementSettingsValueAttribute, GetCurrentValue());
    if (m_macro && m_macro->IsSignChangeAllowed() && m_macro->IsNegated())
        WriteBoolAttribute(element, MeasurementSettingsChangeSignAttribute, true);
    if (m_macro && m_macro->GetPolynomialCalibration())
        m_macro->GetPolynomialCalibration()->SaveToXml(element);
    return true;
}

bool QuarvoMeasurement::LoadSettings(const QDomElement& element)
{
    m_uuid = QUuid(element.attribute(MeasurementSettingsUuidAttribute));
    if (ZLocaleSettings::Instance().UsesLocalizedNames() && element.hasAttribute(MeasurementSettingsNameAttribute))
        m_name = element.attribute(MeasurementSettingsNameAttribute);
    if (m_isISE && element.hasAttribute(MeasurementSettingsIseStateAttribute)) {
        // An unreadable state counts as 0: disabled and hidden.
        const int iseState = element.attribute(MeasurementSettingsIseStateAttribute).toInt();
        m_internal = (iseState & IseStateShownBit) == 0;
        SetDisabled((iseState & IseStateEnabledBit) == 0);
    }
    double value = 0.0;
    if (!m_storeValueOnSensor && IsConstantMacro(m_macro.get()) && element.hasAttribute(MeasurementSettingsValueAttribute)) {
        ReadDoubleAttribute(element, MeasurementSettingsValueAttribute, value);
        SetCurrentValue(value);
    }
    if (!m_macro)
        return true;
    bool changeSign = false;
    if (ReadBoolAttribute(element, MeasurementSettingsChangeSignAttribute, changeSign) && m_macro->IsSignChangeAllowed())
        m_macro->SetNegated(changeSign);
    PolynomialCalibrationSet* calibration = m_macro->GetPolynomialCalibration();
    if (calibration && !element.firstChildElement(MeasurementSettingsPolynomialTag).isNull())
        calibration->LoadFromXml(element);
    return true;
}
