#include "data/measurements/sensor/ZSensorMeasurement.h"

#include "core/support/XmlAttributes.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "hardware/api/ICalibration.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"

namespace {
const QString ChannelIDNameAttribute = QStringLiteral("ChannelIDName");
const QString ShowChannelIDNameAttribute = QStringLiteral("ShowChannelIDName");
const QString UserChangedOutputFormatModeAttribute = QStringLiteral("UserChangedOutputFormatMode");
const QString UserChangedDigitsCountAttribute = QStringLiteral("UserChangedDigitsCount");
const QString LongNameDiffersAttribute = QStringLiteral("LongNameDiffers");
const QString ShortNameDiffersAttribute = QStringLiteral("ShortNameDiffers");
const QString SymbolNameDiffersAttribute = QStringLiteral("SymbolNameDiffers");
const QString RealSensorMeasurementIDAttribute = QStringLiteral("RealSensorMeasurementID");
constexpr int CustomUnit = 0x8000;
constexpr int XmlPlainFixedDecimalsMode = 1;

void WriteDiffers(QDomElement& element, const QString& attribute, const QString& stored, const QString& hardware)
{
    if (stored != hardware)
        WriteBoolAttribute(element, attribute, true);
}
}  // namespace

void ZSensorMeasurement::SaveToXml(QDomElement& element) const
{
    ZDataMeasurement::SaveToXml(element);
    element.setAttribute(ChannelIDNameAttribute, m_channelIdName);
    WriteBoolAttribute(element, ShowChannelIDNameAttribute, m_showChannelIdName);
    WriteBoolAttribute(element, UserChangedOutputFormatModeAttribute, m_userChangedOutputFormatMode);
    WriteBoolAttribute(element, UserChangedDigitsCountAttribute, m_userChangedDigitsCount);
    if (m_hardware != nullptr) {
        WriteDiffers(element, LongNameDiffersAttribute, GetLongName(), m_hardware->GetName());
        WriteDiffers(element, ShortNameDiffersAttribute, GetShortName(), m_hardware->GetShortName());
        WriteDiffers(element, SymbolNameDiffersAttribute, GetSymbolName(), m_hardware->GetSymbol());
    }
    if (!m_realSensorMeasurementId.isNull())
        element.setAttribute(RealSensorMeasurementIDAttribute, m_realSensorMeasurementId.toString());
}

bool ZSensorMeasurement::LoadFromXml(const QDomElement& element)
{
    const int oldBaseUnit = GetBaseUnit();
    const int oldGenericType = GetGenericType();
    if (!ZDataMeasurement::LoadFromXml(element))
        return false;
    const Drosk::IInterface* interface = HardwareInterface();
    if (element.hasAttribute(ChannelIDNameAttribute) && (interface == nullptr || !interface->IsSpareFlagSet()))
        SetChannelIDName(element.attribute(ChannelIDNameAttribute));
    bool flag = false;
    if (ReadBoolAttribute(element, ShowChannelIDNameAttribute, flag))
        m_showChannelIdName = flag;
    if (ReadBoolAttribute(element, UserChangedOutputFormatModeAttribute, flag))
        m_userChangedOutputFormatMode = flag;
    else if (m_hardware != nullptr)
        m_userChangedOutputFormatMode = m_hardware->GetOutputFormatMode() != XmlPlainFixedDecimalsMode;
    if (ReadBoolAttribute(element, UserChangedDigitsCountAttribute, flag))
        m_userChangedDigitsCount = flag;
    else if (m_hardware != nullptr)
        m_userChangedDigitsCount =
            static_cast<int>(m_hardware->GetPrecision()) != GetNumberFormatter().GetDigitsForMode();
    if (element.hasAttribute(RealSensorMeasurementIDAttribute))
        m_realSensorMeasurementId = QUuid(element.attribute(RealSensorMeasurementIDAttribute));
    RestoreAfterLoad(oldBaseUnit, oldGenericType);
    return true;
}

void ZSensorMeasurement::RestoreAfterLoad(int oldBaseUnit, int oldGenericType)
{
    if (m_hardware == nullptr)
        return;
    if (!IsUserDefinedHardwareMeasurement()) {
        // The hardware decides what a sensor measures; a workbook cannot.
        if (GetGenericType() != oldGenericType && m_realSensorMeasurementId.isNull())
            SetGenericTypeAndUnits(oldGenericType, GetBaseUnit(), false, false, 0);
        return;
    }
    if (GetBaseUnit() != oldBaseUnit) {
        ZData::ZUnitChangedEventArgs args(oldBaseUnit, GetBaseUnit(), 0);
        RaiseBaseUnitChanged(args);
    }
    Drosk::ICalibration* calibration = m_hardware->GetCalibration();
    calibration->SetGenericType(GetGenericType(), GetCustomGenericTypeString());
    const QString unitText = GetUnitName();
    if (GetBaseUnit() == CustomUnit && !unitText.isEmpty())
        calibration->SetCustomUnit(unitText);
    else
        calibration->SetUnit(GetBaseUnit());
}
