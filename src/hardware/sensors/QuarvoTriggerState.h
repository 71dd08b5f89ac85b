#pragma once

class QuarvoMeasurement;

// The hardware manager's frame mode: how sampling is framed by a trigger and
// the status flags of a running frame. The delivery buffers of all
// measurements and the hardware manager share the one record on the thread
// that processes samples. Only the fields are declared here; the frame-mode
// face and its setters come with the record's own owner.
class QuarvoTriggerState {
public:
    // The measurement whose values trigger; null when frames are not used.
    QuarvoMeasurement* triggerMeasurement = nullptr;
    // 0 no framing; the delivery buffers also read it as the edge: 2 rising,
    // 3 falling, any other value fires on the first eligible pair.
    int frameMode = 0;
    // In the trigger measurement's values.
    double triggerLevel = 0.0;
    // Pre-trigger time, s: history kept before the trigger, and the earliest
    // time a trigger may fire.
    double bufferTime1 = 0.0;
    // Post-trigger time, s: length of the frame after the trigger.
    double bufferTime2 = 0.0;
    bool singleFrame = false;
    bool autoOutputsOff = false;
    bool quietFrames = false;
    // Time of the pair that fired the trigger, s.
    double triggerTime = 0.0;
    // The trigger fired: the frame has started.
    bool triggered = false;
    // The manager has released the held pairs of the frame.
    bool triggerHandled = false;
    // A device trigger is programmed, so the buffers detect none themselves.
    bool hardwareTriggerArmed = false;
    bool restarting = false;
};
