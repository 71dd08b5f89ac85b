#pragma once

namespace Drosk {

// The hardware manager's frame (trigger) mode, as the data library reads it.
// The sensor model completes the face.
class IFrameMode {
public:
    // Whether sampling is framed by a trigger; new data caches of a recording
    // are sized for it.
    virtual bool IsFrameModeActive() const = 0;
    // Told whenever the recording mode becomes or stops being fast monitor;
    // stores the flag (restarting sampling that runs) and answers true.
    virtual bool SetFastMonitorMode(bool fastMonitor)
    {
        static_cast<void>(fastMonitor);
        return true;
    }

protected:
    ~IFrameMode() = default;
};

}  // namespace Drosk
