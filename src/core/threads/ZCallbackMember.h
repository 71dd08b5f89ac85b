#pragma once

#include "core/threads/ICallback.h"

// Base of the callbacks bound to an object and one of its members: they are
// the same when both object and member are equal. M is the member's type.
template <typename T, typename M>
class ZCallbackMember : public ICallback {
public:
    bool Matches(const void* object, const ZCallbackMemberKey& member) const override
    {
        return object == static_cast<const void*>(m_object) && member.Is(m_member);
    }

    bool IsSameAs(const ICallback& other) const override
    {
        return other.Matches(m_object, ZCallbackMemberKey::Of(m_member));
    }

protected:
    ZCallbackMember(T* object, M member) : m_object(object), m_member(member) {}

    T* BoundObject() const { return m_object; }
    M BoundMember() const { return m_member; }

private:
    T* m_object;
    M m_member;
};
