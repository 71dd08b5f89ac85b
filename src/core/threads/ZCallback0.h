#pragma once

#include "core/threads/ZCallbackMember.h"

// Calls a member without arguments on an object. T is the object's class, U
// the class that declares the member.
template <typename T, typename U>
class ZCallback0 : public ZCallbackMember<T, void (U::*)()> {
public:
    using Member = void (U::*)();

    ZCallback0(T* object, Member member) : ZCallbackMember<T, Member>(object, member) {}

    void Invoke() override { (this->BoundObject()->*this->BoundMember())(); }
};
