#pragma once

#include "core/threads/ICallback.h"

#include <utility>

// Calls a function object without arguments. An empty function object raises
// std::bad_function_call, which the queue thread catches and logs. It is the
// same only as itself: its member key is the address of the stored function.
template <typename F>
class ZCallbackLambda : public ICallback {
public:
    explicit ZCallbackLambda(F function) : m_function(std::move(function)) {}

    void Invoke() override { m_function(); }

    bool Matches(const void*, const ZCallbackMemberKey& member) const override
    {
        return member.IsAt(&m_function);
    }

    bool IsSameAs(const ICallback& other) const override
    {
        return other.Matches(nullptr, ZCallbackMemberKey::Of(m_function));
    }

private:
    F m_function;
};
