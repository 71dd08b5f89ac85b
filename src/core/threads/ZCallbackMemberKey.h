#pragma once

#include <typeinfo>

// Names the member a callback is bound to. Member-function pointers have no
// common type and cannot be cast to void*, so the key keeps the member's type
// beside the address of its value and compares only like with like. A key
// refers to a value it does not own: it lives no longer than one Matches call.
class ZCallbackMemberKey {
public:
    template <typename M>
    static ZCallbackMemberKey Of(const M& member)
    {
        return ZCallbackMemberKey(typeid(M), &member);
    }

    // Whether the key names a member of type M equal to this one.
    template <typename M>
    bool Is(const M& member) const
    {
        return *m_type == typeid(M) && *static_cast<const M*>(m_value) == member;
    }

    // Whether the key names the value stored at this address.
    bool IsAt(const void* address) const { return m_value == address; }

private:
    ZCallbackMemberKey(const std::type_info& type, const void* value) : m_type(&type), m_value(value) {}

    const std::type_info* m_type;
    const void* m_value;
};
