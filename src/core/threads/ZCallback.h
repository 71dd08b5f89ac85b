#pragma once

#include "core/threads/ICallback.h"
#include "core/threads/ZCallbackHolder.h"

// The holder in which work travels between threads. Whoever holds a ZCallback
// owns its callback: ZCallback(std::make_unique<ZCallback0<T, T>>(object, &T::Member)).
class ZCallback : public ZCallbackHolder<ICallback> {
public:
    using ZCallbackHolder::ZCallbackHolder;
};
