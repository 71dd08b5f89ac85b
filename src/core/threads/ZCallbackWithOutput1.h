#pragma once

#include "core/threads/ICallbackWithOutput.h"

#include <memory>
#include <utility>

// Hands a result to a member of an object. T is the object's class, U the
// class that declares the member, R the result type.
template <typename T, typename U, typename R>
class ZCallbackWithOutput1 : public ICallbackWithOutput<R> {
public:
    using Member = void (U::*)(R);

    ZCallbackWithOutput1(T* object, Member member) : m_object(object), m_member(member) {}

    void Invoke(R result) override { (m_object->*m_member)(std::forward<R>(result)); }

    std::unique_ptr<ICallbackWithOutput<R>> Clone() const override
    {
        return std::make_unique<ZCallbackWithOutput1>(*this);
    }

private:
    T* m_object;
    Member m_member;
};
