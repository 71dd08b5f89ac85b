#pragma once

#include "core/threads/ICallback.h"

#include <utility>

// Queues a call of a free function with a stored P1 value and a result holder
// P2 (a ZCallbackOut1). Each call receives a fresh holder with a clone of the
// stored holder's result callback, so the function may keep or move it.
template <typename P1, typename P2>
class ZConstP1RefStaticCallback : public ICallback {
public:
    using Function = void (*)(const P1&, P2);

    ZConstP1RefStaticCallback(Function function, P1 value, P2 result)
        : m_function(function), m_value(std::move(value)), m_result(std::move(result))
    {
    }

    void Invoke() override { m_function(m_value, m_result.Clone()); }

    bool Matches(const void*, const ZCallbackMemberKey& member) const override
    {
        return member.Is(m_function);
    }

    bool IsSameAs(const ICallback& other) const override
    {
        return other.Matches(nullptr, ZCallbackMemberKey::Of(m_function));
    }

private:
    Function m_function;
    P1 m_value;
    P2 m_result;
};
