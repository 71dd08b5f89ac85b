/*
 * Turns callbacks from the hardware root and from the interface under test into plain lists that a
 * test can compare once the bytes have been polled.
 */
#pragma once

#include <QtCore/QStringList>

#include <vector>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/wired/older/IDigitalEdgeSink.h"

namespace OlderTestSupport {

// The error events a hardware root raises, as their codes.
class ErrorRecorder final : public ZEventHandlerHost {
public:
    explicit ErrorRecorder(Drosk::IDrosk& hardware)
    {
        // The handler holds a pointer to this recorder, so the recorder must not be moved while it
        // is registered.
        hardware.HardwareError.AddHandler(
            ZTwoArgDelegate<ErrorRecorder, ErrorRecorder, Drosk::IDrosk&, Drosk::ErrorEventArgs&>(
                this, &ErrorRecorder::OnError));
    }
    std::vector<int> codes;

private:
    void OnError(Drosk::IDrosk&, Drosk::ErrorEventArgs& args)
    {
        // Events with another detail or without the flag leave no trace, so an empty list rules
        // out only this form of error.
        if (args.detail == 0 && args.flag)
            codes.push_back(args.code);
    }
};

// The digital interface service, recording the edges it is sent.
class EdgeRecorder final : public IDigitalEdgeSink {
public:
    bool HasCustomTimers() const override { return customTimers; }
    void OnEdge(double seconds, int channel, int state) override
    {
        // An edge at 1 second on channel 8 with state 1 becomes "1 ch8 state1".
        edges.append(QStringLiteral("%1 ch%2 state%3").arg(seconds).arg(channel).arg(state));
    }
    bool customTimers = false;
    QStringList edges;
};

}  // namespace OlderTestSupport
