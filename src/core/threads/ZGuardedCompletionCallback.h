#pragma once

#include "core/threads/ZCallbackHolder.h"
#include "core/threads/ZThreadCompletionCallback.h"

// How a worker keeps its completion callback: installed, invoked and deleted
// only under the holder's mutex, so the owner may delete the callback while
// the worker is about to report.
template <typename T>
class ZGuardedCompletionCallback : public ZCallbackHolder<ZThreadCompletionCallback<T>> {
public:
    using ZCallbackHolder<ZThreadCompletionCallback<T>>::ZCallbackHolder;
};
