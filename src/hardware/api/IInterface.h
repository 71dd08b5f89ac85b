#pragma once

#include <QtCore/QString>

namespace Drosk {

class ISensor;

// What the data library reads of the interface that holds a sensor. The
// sensor model completes the face.
class IInterface {
public:
    // The interface type code.
    virtual int GetType() const = 0;
    // Whether the interface has a channel text to show beside its sensors'
    // names.
    virtual bool ShowsChannelText() const = 0;
    // Whether a channel id name stored in a workbook is not read back: the
    // interface names its channels itself.
    virtual bool HasFixedChannelNames() const = 0;
    virtual QString GetChannelText() const = 0;
    // The count the interface's entry for that sensor reports (its inputs
    // there); 0 when the sensor is not on the interface.
    virtual int GetSensorEntryCount(const ISensor* sensor) const = 0;

protected:
    ~IInterface() = default;
};

}  // namespace Drosk
