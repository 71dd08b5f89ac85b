#pragma once

// The life cycle the application drives in each of its large subsystems: set
// up at data-engine start, reset when everything is reset, connected to its
// neighbours.
class IMajorSubsystem {
public:
    virtual void Initialize() = 0;
    virtual void Reset() = 0;
    virtual void Connect() = 0;
    virtual ~IMajorSubsystem() = default;
};
