#pragma once

#include <QtCore/QString>

namespace Drosk {

// What the data library reads of a hardware sensor. The sensor model
// completes the face.
class ISensorInfo {
public:
    // The sensor's display name.
    virtual void GetName(QString& name) const = 0;

protected:
    ~ISensorInfo() = default;
};

// Every component passes sensors as this face.
class ISensor : public ISensorInfo {
protected:
    ~ISensor() = default;
};

}  // namespace Drosk
