#pragma once

// Where the universal interface's driver waits: between the retries of a
// stable read and after an empty read of a tunnelled stream. Tests give one
// that moves a simulated clock instead of sleeping. Called from the
// caller's thread and the reader thread.
class Nx630Pause {
public:
    virtual ~Nx630Pause() = default;
    // Blocks the calling thread; nothing for 0 or less.
    virtual void Pause(int milliseconds);

    // The process-wide pause that sleeps for real.
    static Nx630Pause& Real();
};
