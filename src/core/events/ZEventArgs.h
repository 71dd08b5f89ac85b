#pragma once

// Base of every event-argument record. Records derived from it end in
// "EventArgs" and carry plain fields.
class ZEventArgs {
public:
    ZEventArgs() = default;
    ZEventArgs(const ZEventArgs&) = default;
    ZEventArgs& operator=(const ZEventArgs&) = default;
    virtual ~ZEventArgs() = default;
};
