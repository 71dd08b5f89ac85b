#pragma once

#include <QtCore/QString>

namespace Drosk {

// The read side of a hardware measurement's calibration. The sensor model
// completes the face.
class ICalibrationInfo {
public:
    virtual ~ICalibrationInfo() = default;

protected:
    ICalibrationInfo() = default;
};

// What the data library changes of a hardware measurement's calibration:
// the generic type and unit of the user-defined measurement.
class ICalibration : public ICalibrationInfo {
public:
    // With type 1000 the text names the custom generic type.
    virtual void SetGenericType(int genericType, const QString& text) = 0;
    // Unit type and default unit both become the unit.
    virtual void SetUnit(int unit) = 0;
    // Unit type and default unit become the custom unit 0x8000 with the text.
    virtual void SetCustomUnit(const QString& text) = 0;

protected:
    ICalibration() = default;
};

}  // namespace Drosk
