#pragma once

namespace Drosk {

// The hardware manager's frame (trigger) mode, as the data library reads it.
// The sensor model completes the face.
class IFrameMode {
public:
    // Whether sampling is framed by a trigger; new data caches of a recording
    // are sized for it.
    virtual bool IsFrameModeActive() const = 0;

protected:
    ~IFrameMode() = default;
};

}  // namespace Drosk
