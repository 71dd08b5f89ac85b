#pragma once

#include "core/events/ZDelegateBase.h"
#include "core/events/ZEventHandlerHost.h"

// Binds a member function of a subscriber to an event. T is the subscriber
// (derived from ZEventHandlerHost), U the class declaring the member.
template <class T, class U, class... Arguments>
class ZMemberDelegate final : public ZArgDelegateBase<Arguments...> {
public:
    using Method = void (U::*)(Arguments...);

    ZMemberDelegate(T* object, Method method, const QString& name = ZDelegateBase::DefaultName())
        : ZArgDelegateBase<Arguments...>(object, MemberFunctionKey(method), name),
          m_object(object),
          m_method(method)
    {
    }

    std::unique_ptr<ZDelegateBase> Clone() const override
    {
        return std::make_unique<ZMemberDelegate>(*this);
    }

    void Invoke(ZEventParameter<Arguments>... arguments) const override
    {
        (m_object->*m_method)(arguments...);
    }

private:
    T* m_object;
    Method m_method;
};

template <class T, class U, class Argument>
using ZOneArgDelegate = ZMemberDelegate<T, U, Argument>;

template <class T, class U, class First, class Second>
using ZTwoArgDelegate = ZMemberDelegate<T, U, First, Second>;

// Subscribes a free function; it has no host, so no host is told about it.
template <class Argument>
class ZOneArgStaticDelegate final : public ZOneArgDelegateBase<Argument> {
public:
    using Function = void (*)(Argument);

    explicit ZOneArgStaticDelegate(Function function, const QString& name = ZDelegateBase::DefaultName())
        : ZOneArgDelegateBase<Argument>(nullptr, reinterpret_cast<std::uintptr_t>(function), name),
          m_function(function)
    {
    }

    std::unique_ptr<ZDelegateBase> Clone() const override
    {
        return std::make_unique<ZOneArgStaticDelegate>(*this);
    }

    void Invoke(ZEventParameter<Argument> argument) const override { m_function(argument); }

private:
    Function m_function;
};
