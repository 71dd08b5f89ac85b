#pragma once

#include "core/threads/ZCallbackMemberKey.h"

// A unit of work without arguments or result, the form in which work crosses
// threads. It travels in a ZCallback, which owns it.
class ICallback {
public:
    virtual ~ICallback() = default;

    virtual void Invoke() = 0;

    // Whether this callback is bound to that object and member.
    virtual bool Matches(const void* object, const ZCallbackMemberKey& member) const = 0;

    // Asks the other callback whether it Matches this one's object and member.
    virtual bool IsSameAs(const ICallback& other) const = 0;

protected:
    ICallback() = default;
    ICallback(const ICallback&) = default;
    ICallback& operator=(const ICallback&) = default;
};
