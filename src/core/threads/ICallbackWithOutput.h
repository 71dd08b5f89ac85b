#pragma once

#include <memory>

// A callback that receives a result of type T (by value or by reference, as T
// says). Completion callbacks and request handlers return results through it.
template <typename T>
class ICallbackWithOutput {
public:
    virtual ~ICallbackWithOutput() = default;

    virtual void Invoke(T result) = 0;

    virtual std::unique_ptr<ICallbackWithOutput> Clone() const = 0;

protected:
    ICallbackWithOutput() = default;
    ICallbackWithOutput(const ICallbackWithOutput&) = default;
    ICallbackWithOutput& operator=(const ICallbackWithOutput&) = default;
};
