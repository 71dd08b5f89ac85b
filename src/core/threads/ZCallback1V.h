#pragma once

#include "core/threads/ZCallbackMember.h"

#include <type_traits>
#include <utility>

// Calls a member taking A on an object, each time with a copy of the stored
// value. A member taking a const reference gets a reference to the stored copy.
template <typename T, typename U, typename A>
class ZCallback1V : public ZCallbackMember<T, void (U::*)(A)> {
public:
    using Member = void (U::*)(A);

    ZCallback1V(T* object, Member member, std::remove_cvref_t<A> value)
        : ZCallbackMember<T, Member>(object, member), m_value(std::move(value))
    {
    }

    void Invoke() override { (this->BoundObject()->*this->BoundMember())(m_value); }

private:
    std::remove_cvref_t<A> m_value;
};
