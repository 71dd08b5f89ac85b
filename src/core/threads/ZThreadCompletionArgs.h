#pragma once

// Base of the result records that calculation workers deliver through
// completion callbacks. Records are copied when posted, so they hold values.
class ZThreadCompletionArgs {
public:
    ZThreadCompletionArgs() = default;
    ZThreadCompletionArgs(const ZThreadCompletionArgs&) = default;
    ZThreadCompletionArgs& operator=(const ZThreadCompletionArgs&) = default;
    virtual ~ZThreadCompletionArgs() = default;
};
