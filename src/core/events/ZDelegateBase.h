#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <QtCore/QString>

class ZEventHandlerHost;

// One subscription held by an event: who is called (the host, null for a free
// function) and which code runs (the method key). Host and method key together
// are the subscription's identity; the name takes no part in it.
class ZDelegateBase {
public:
    virtual ~ZDelegateBase() = default;

    virtual std::unique_ptr<ZDelegateBase> Clone() const = 0;

    ZEventHandlerHost* Host() const { return m_host; }
    std::uintptr_t MethodKey() const { return m_methodKey; }
    const QString& Name() const { return m_name; }

    bool IsSameSubscription(const ZDelegateBase& other) const
    {
        return m_host == other.m_host && m_methodKey == other.m_methodKey;
    }

    static QString DefaultName() { return QStringLiteral("Unnamed event"); }

protected:
    ZDelegateBase(ZEventHandlerHost* host, std::uintptr_t methodKey, const QString& name)
        : m_host(host), m_methodKey(methodKey), m_name(name)
    {
    }
    ZDelegateBase(const ZDelegateBase&) = default;
    ZDelegateBase& operator=(const ZDelegateBase&) = delete;

private:
    ZEventHandlerHost* m_host;
    std::uintptr_t m_methodKey;
    QString m_name;
};

// Events pass their arguments on as const references; for reference argument
// types this collapses to the reference itself, so handlers taking "T&" get
// the raiser's object.
template <class Argument>
using ZEventParameter = const Argument&;

// Fixes the argument types a delegate is invoked with.
template <class... Arguments>
class ZArgDelegateBase : public ZDelegateBase {
public:
    virtual void Invoke(ZEventParameter<Arguments>... arguments) const = 0;

protected:
    using ZDelegateBase::ZDelegateBase;
};

template <class Argument>
using ZOneArgDelegateBase = ZArgDelegateBase<Argument>;

template <class First, class Second>
using ZTwoArgDelegateBase = ZArgDelegateBase<First, Second>;

// The code address of a member function, which with the host identifies a
// subscription. On the ABIs we build for the first word of a member-function
// pointer is the code address (or the virtual-table slot for a virtual
// member); the this-adjustment that may follow takes no part in identity.
template <class Method>
std::uintptr_t MemberFunctionKey(Method method)
{
    static_assert(sizeof(Method) >= sizeof(std::uintptr_t));
    std::uintptr_t key = 0;
    std::memcpy(&key, &method, sizeof key);
    return key;
}
