#pragma once

#include "core/threads/ICallbackWithOutput.h"
#include "core/threads/ZCallbackHolder.h"

// Guarded holder of one result callback, the counterpart of ZCallback for
// results: a handler that receives one invokes it to return its result.
template <typename T>
class ZCallbackOut1 : public ZCallbackHolder<ICallbackWithOutput<T>> {
public:
    using ZCallbackHolder<ICallbackWithOutput<T>>::ZCallbackHolder;

    // A new holder with a clone of this one's callback (empty when this is).
    ZCallbackOut1 Clone() const
    {
        return this->WithCallback([](const ICallbackWithOutput<T>* callback) {
            return ZCallbackOut1(callback ? callback->Clone() : nullptr);
        });
    }
};
