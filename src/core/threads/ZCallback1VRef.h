#pragma once

#include "core/threads/ZCallbackMember.h"

#include <utility>

// Calls a member taking A by reference on an object, with a reference to the
// stored value, so the value may be move-only (a ZCallback, for example).
template <typename T, typename U, typename A>
class ZCallback1VRef : public ZCallbackMember<T, void (U::*)(A&)> {
public:
    using Member = void (U::*)(A&);

    ZCallback1VRef(T* object, Member member, A value)
        : ZCallbackMember<T, Member>(object, member), m_value(std::move(value))
    {
    }

    void Invoke() override { (this->BoundObject()->*this->BoundMember())(m_value); }

private:
    A m_value;
};
