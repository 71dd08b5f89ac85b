#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace Drosk {

class IInterface;

// What the data library reads of a hardware sensor. The sensor model
// completes the face.
class ISensorInfo {
public:
    // The sensor's display name.
    virtual void GetName(QString& name) const = 0;
    // The sensor type id.
    virtual int GetId() const = 0;
    virtual QUuid GetUuid() const = 0;
    virtual bool IsConnected() const = 0;
    // Connected, attached, and its interface reports ready.
    virtual bool IsInterfaceReady() const = 0;
    virtual bool IsPhotogateTimer() const = 0;
    // Seconds: the actual period, or the requested one when actual is false.
    virtual double GetSampleRate(bool actual) const = 0;

protected:
    ~ISensorInfo() = default;
};

// Every component passes sensors as this face.
class ISensor : public ISensorInfo {
public:
    // The interface that holds the sensor; null when none does.
    virtual IInterface* GetInterface() const = 0;

protected:
    ~ISensor() = default;
};

}  // namespace Drosk
