#pragma once

namespace Drosk {

class IInterfaceChannel;
class IMeasurement;

// A custom timer of a digital sensor: a measurement whose values come from a
// sequence of timing events (state changes and counts of the interface's
// digital channels) that the user builds up test by test. Deleting it
// deletes the whole macro.
class ICustomTimer {
public:
    virtual int GetTestCount() const = 0;
    // The n-th test's channel (null when unbound) and kind (1 and 2 the two
    // state changes, 3 a count, -1 either state change); false when there is
    // no such test.
    virtual bool GetTest(int n, IInterfaceChannel** source, int* kind) const = 0;
    // Appends a test on that channel; true.
    virtual bool AddTest(IInterfaceChannel* channel, int kind) = 0;
    // Removes every test and option; true.
    virtual bool ClearTests() = 0;
    // The measurement the timer's values go to; null without one.
    virtual IMeasurement* GetMeasurement() const = 0;
    // Binds every test with channel number n to the channel.
    virtual void SetTestSource(int n, IInterfaceChannel* channel) = 0;
    // The owning measurement's availability; false without one.
    virtual bool ForwardToMeasurement() const = 0;
    virtual ~ICustomTimer() = default;
};

}  // namespace Drosk
