#pragma once

namespace Drosk {

// What interfaces, sensors, outputs and accessories share: a use count that
// keeps an object from being taken for another use while it is held.
class IHardwareAsset {
public:
    virtual ~IHardwareAsset() = default;
    // Answers the new count.
    virtual unsigned AddRef() = 0;
    // Lowers the count unless it is 0 and answers it; never deletes.
    virtual unsigned Release() = 0;
    virtual unsigned GetUseCount() const = 0;

protected:
    IHardwareAsset() = default;
};

}  // namespace Drosk
