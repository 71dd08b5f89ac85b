#pragma once

// Where a firmware write waits for its device (an erase, an EEPROM write).
// Tests give one that moves a simulated clock instead of sleeping.
class FirmwarePause {
public:
    virtual ~FirmwarePause() = default;
    // Blocks the calling thread; nothing for 0 or less.
    virtual void Pause(int milliseconds);

    // The process-wide pause that sleeps for real.
    static FirmwarePause& Real();
};
