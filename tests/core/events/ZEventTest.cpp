/*
 * Checks which handlers a raise calls, in what order, and what stays subscribed when handlers are
 * added, removed or destroyed before or during it. A Subscriber writes to a Log shared with the
 * others and then runs an optional action, which is how a case changes the event in the middle of
 * a raise. The table cases go through Harness and raise twice, to tell an effect on the current
 * raise from one on the next. Several single tests check the link between event and host from both
 * ends, with HandlerCount and RegistrationCount.
 */
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/events/EventSubscription.h"
#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/events/ZEventHandlerHost.h"

namespace ZEventTests {

namespace {

struct TestSender {};

struct TestEventArgs : ZEventArgs {
    int value = 0;
};

using TestEvent = ZEvent<TestSender&, TestEventArgs&>;
using Log = std::vector<std::string>;

// A subscriber with two handlers that record their calls and may run an
// action inside the raise.
class Subscriber : public ZEventHandlerHost {
public:
    Subscriber(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    void OnFirst(TestSender&, TestEventArgs&) { Record("first", m_firstAction); }
    void OnSecond(TestSender&, TestEventArgs&) { Record("second", m_secondAction); }

    // Builds a new delegate on each call. Cases pass such temporaries to RemoveHandler too, so the
    // event has to match by object and member, not by the delegate's address.
    ZTwoArgDelegate<Subscriber, Subscriber, TestSender&, TestEventArgs&> First()
    {
        return {this, &Subscriber::OnFirst};
    }
    ZTwoArgDelegate<Subscriber, Subscriber, TestSender&, TestEventArgs&> Second()
    {
        return {this, &Subscriber::OnSecond};
    }

    std::function<void()> m_firstAction;
    std::function<void()> m_secondAction;

private:
    // Logs before it acts, so the entry, such as "a.first", is there even when the action throws
    // or destroys the event.
    void Record(const char* member, const std::function<void()>& action)
    {
        m_log.push_back(m_name + "." + member);
        if (action)
            action();
    }

    std::string m_name;
    Log& m_log;
};

// One event, three subscribers that a case may subscribe, remove or destroy.
struct Harness {
    // Members are destroyed in reverse order: the subscribers go first, while the event they
    // unhook from and the log they refer to still exist.
    Log log;
    TestEvent event;
    std::unique_ptr<Subscriber> a = std::make_unique<Subscriber>("a", log);
    std::unique_ptr<Subscriber> b = std::make_unique<Subscriber>("b", log);
    std::unique_ptr<Subscriber> c = std::make_unique<Subscriber>("c", log);

    Log Raise()
    {
        log.clear();
        TestSender sender;
        TestEventArgs args;
        event.Raise(sender, args);
        return log;
    }
};

// arrange runs once, and the actions it sets stay in place for the second raise unless an action
// clears them. handlersAfter is the count after both raises.
struct RaiseCase {
    const char* name;
    std::function<void(Harness&)> arrange;
    Log firstRaise;
    Log secondRaise;
    int handlersAfter;
};

void PrintTo(const RaiseCase& scenario, std::ostream* out)
{
    *out << scenario.name;
}

class EventRaise : public testing::TestWithParam<RaiseCase> {};

TEST_P(EventRaise, CallsTheSubscribersOfEachRaise)
{
    const RaiseCase& scenario = GetParam();
    Harness harness;
    scenario.arrange(harness);

    EXPECT_EQ(harness.Raise(), scenario.firstRaise);
    EXPECT_EQ(harness.Raise(), scenario.secondRaise);
    EXPECT_EQ(harness.event.HandlerCount(), scenario.handlersAfter);
}

const RaiseCase kRaiseCases[] = {
    {"SameMemberOfSameObjectTwiceIsOneSubscription",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         h.event.AddHandler(h.a->First());
     },
     {"a.first"}, {"a.first"}, 1},
    {"SameMemberOfTwoObjectsRunsInSubscriptionOrder",
     [](Harness& h) {
         h.event.AddHandler(h.b->First());
         h.event.AddHandler(h.a->First());
     },
     {"b.first", "a.first"}, {"b.first", "a.first"}, 2},
    {"TwoMembersOfOneObjectAreTwoSubscriptions",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         h.event.AddHandler(h.a->Second());
     },
     {"a.first", "a.second"}, {"a.first", "a.second"}, 2},
    {"RemovingTheNextHandlerSkipsItInThatRaise",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         h.event.AddHandler(h.b->First());
         h.event.AddHandler(h.c->First());
         // a runs before b, so b is gone when its turn comes, while c behind it must still be
         // reached. In the second raise the same removal finds nothing.
         h.a->m_firstAction = [&h] { h.event.RemoveHandler(h.b->First()); };
     },
     {"a.first", "c.first"}, {"a.first", "c.first"}, 2},
    {"HandlerRemovingItselfIsCalledOnce",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         h.event.AddHandler(h.b->First());
         h.a->m_firstAction = [&h] { h.event.RemoveHandler(h.a->First()); };
     },
     {"a.first", "b.first"}, {"b.first"}, 1},
    {"RemovingAnEarlierHandlerTakesEffectOnTheNextRaise",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         h.event.AddHandler(h.b->First());
         // a has already run when b removes it, so the first raise logs both and the second shows
         // the change.
         h.b->m_firstAction = [&h] { h.event.RemoveHandler(h.a->First()); };
     },
     {"a.first", "b.first"}, {"b.first"}, 1},
    {"HandlerAddedDuringARaiseRunsFromTheNextRaise",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         // c joins behind the running handler, yet has to wait for the next raise. That raise adds
         // c again, which as a duplicate changes nothing, so the count ends at 2.
         h.a->m_firstAction = [&h] { h.event.AddHandler(h.c->First()); };
     },
     {"a.first"}, {"a.first", "c.first"}, 2},
    {"HandlerResubscribingItselfMovesToTheEnd",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         h.event.AddHandler(h.b->First());
         // Removing and adding again puts a behind b. The new subscription is younger than the
         // current raise, so a is not called a second time in it.
         h.a->m_firstAction = [&h] {
             h.event.RemoveHandler(h.a->First());
             h.event.AddHandler(h.a->First());
         };
         h.b->m_firstAction = [&h] { h.a->m_firstAction = nullptr; };
     },
     {"a.first", "b.first"}, {"b.first", "a.first"}, 2},
    {"SubscriberDestroyedDuringARaiseIsNotCalled",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         h.event.AddHandler(h.b->First());
         h.event.AddHandler(h.b->Second());
         h.event.AddHandler(h.c->First());
         // Destroying b unhooks both of its handlers from inside the raise, which must step over
         // two removed entries to reach c.
         h.a->m_firstAction = [&h] { h.b.reset(); };
     },
     {"a.first", "c.first"}, {"a.first", "c.first"}, 2},
    {"RemovingADelegateNeverAddedDoesNothing",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         h.event.RemoveHandler(h.a->Second());
         h.event.RemoveHandler(h.b->First());
     },
     {"a.first"}, {"a.first"}, 1},
    {"NestedRaiseCallsTheCurrentSubscribers",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         h.event.AddHandler(h.b->First());
         h.a->m_firstAction = [&h] {
             h.a->m_firstAction = nullptr;
             h.event.RemoveHandler(h.b->First());
             h.event.AddHandler(h.c->First());
             TestSender sender;
             TestEventArgs args;
             // The inner raise calls a and the newly added c. Back in the outer raise, b is gone
             // and c is too new to be called, so the log ends at three entries.
             h.event.Raise(sender, args);
         };
     },
     {"a.first", "a.first", "c.first"}, {"a.first", "c.first"}, 2},
    {"RemovingAllHandlersDuringARaiseStopsIt",
     [](Harness& h) {
         h.event.AddHandler(h.a->First());
         h.event.AddHandler(h.b->First());
         h.a->m_firstAction = [&h] { h.event.RemoveAllHandlers(); };
     },
     {"a.first"}, {}, 0},
};

// The case names become part of the test names, so they must be unique and keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EventRaise, testing::ValuesIn(kRaiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The subscriber is hooked to two events through different members; its destructor has to reach
// both and leave the other host's handlers alone.
TEST(Event, DestroyedSubscriberIsUnhookedFromEveryEvent)
{
    Log log;
    TestEvent first;
    TestEvent second;
    Subscriber stays("stays", log);
    auto leaves = std::make_unique<Subscriber>("leaves", log);
    first.AddHandler(leaves->First());
    first.AddHandler(stays.First());
    second.AddHandler(leaves->Second());
    second.AddHandler(stays.Second());

    leaves.reset();

    TestSender sender;
    TestEventArgs args;
    first.Raise(sender, args);
    second.Raise(sender, args);
    EXPECT_EQ(log, (Log{"stays.first", "stays.second"}));
    EXPECT_EQ(first.HandlerCount(), 1);
    EXPECT_EQ(second.HandlerCount(), 1);
}

// Removing one delegate must take just that one off the host's records, 2 to 1. If the host forgot
// the event altogether, its destructor would leave a handler that points at a dead object.
TEST(Event, HostStillUnhooksItsRemainingDelegateAfterOneIsRemoved)
{
    Log log;
    TestEvent event;
    auto subscriber = std::make_unique<Subscriber>("s", log);
    event.AddHandler(subscriber->First());
    event.AddHandler(subscriber->Second());
    EXPECT_EQ(subscriber->RegistrationCount(&event), 2);

    event.RemoveHandler(subscriber->First());
    EXPECT_EQ(subscriber->RegistrationCount(&event), 1);

    subscriber.reset();
    EXPECT_EQ(event.HandlerCount(), 0);
}

// Here the event goes first, and its destructor has to clear its entries from the host, or the
// host would later unhook from an event that is gone. The survivor's count shows that other
// registrations stay.
TEST(Event, PublisherDestroyedFirstLeavesTheSubscriberNothingToUnhook)
{
    Log log;
    TestEvent survivor;
    Subscriber subscriber("s", log);
    // The storage outlives the event, so its address can still be asked about.
    std::optional<TestEvent> doomed;
    doomed.emplace();
    const TestEvent* doomedAddress = &*doomed;
    doomed->AddHandler(subscriber.First());
    doomed->AddHandler(subscriber.Second());
    survivor.AddHandler(subscriber.First());

    doomed.reset();

    EXPECT_EQ(subscriber.RegistrationCount(doomedAddress), 0);
    EXPECT_EQ(subscriber.RegistrationCount(&survivor), 1);
}

TEST(Event, RemoveAllHandlersClearsTheHostsRegistrations)
{
    Log log;
    TestEvent event;
    Subscriber a("a", log);
    Subscriber b("b", log);
    event.AddHandler(a.First());
    event.AddHandler(a.Second());
    event.AddHandler(b.First());

    event.RemoveAllHandlers();

    EXPECT_EQ(event.HandlerCount(), 0);
    EXPECT_EQ(a.RegistrationCount(&event), 0);
    EXPECT_EQ(b.RegistrationCount(&event), 0);
}

TEST(Event, PublisherDestroyedByAHandlerEndsTheRaise)
{
    Log log;
    auto event = std::make_unique<TestEvent>();
    Subscriber a("a", log);
    Subscriber b("b", log);
    event->AddHandler(a.First());
    event->AddHandler(b.First());
    // Destroys the event while its own Raise is on the stack, so Raise must return without
    // touching its members again or calling b.
    a.m_firstAction = [&event] { event.reset(); };

    TestSender sender;
    TestEventArgs args;
    event->Raise(sender, args);

    EXPECT_EQ(log, Log{"a.first"});
    EXPECT_EQ(a.RegistrationCount(nullptr), 0);
}

TEST(Event, ExceptionFromAHandlerReachesTheRaiserAndLeavesTheEventUsable)
{
    Log log;
    TestEvent event;
    Subscriber a("a", log);
    Subscriber b("b", log);
    Subscriber c("c", log);
    event.AddHandler(a.First());
    event.AddHandler(b.First());
    event.AddHandler(c.First());
    // b is removed in the middle of the raise and the exception then unwinds through Raise, so
    // whatever state a running raise keeps must be put back on that path too. c is subscribed but
    // not called, since the exception ends the raise.
    a.m_firstAction = [&] {
        event.RemoveHandler(b.First());
        throw std::runtime_error("handler failed");
    };

    TestSender sender;
    TestEventArgs args;
    EXPECT_THROW(event.Raise(sender, args), std::runtime_error);
    EXPECT_EQ(log, Log{"a.first"});

    // Without this the next raise would throw again. Removing c afterwards checks that the event
    // still takes changes, which leaves a alone.
    a.m_firstAction = nullptr;
    event.RemoveHandler(c.First());
    log.clear();
    event.Raise(sender, args);
    EXPECT_EQ(log, Log{"a.first"});
    EXPECT_EQ(event.HandlerCount(), 1);
}

// The handler doubles 21 in place and the raiser reads 42; a copied argument would still show 21.
// The sender is compared by address for the same reason.
TEST(Event, ArgumentsReachTheHandlerByReference)
{
    struct Doubler : ZEventHandlerHost {
        void OnRaised(TestSender& sender, TestEventArgs& args)
        {
            seenSender = &sender;
            args.value *= 2;
        }
        TestSender* seenSender = nullptr;
    };
    TestEvent event;
    Doubler doubler;
    event.AddHandler(ZTwoArgDelegate<Doubler, Doubler, TestSender&, TestEventArgs&>(&doubler, &Doubler::OnRaised));

    TestSender sender;
    TestEventArgs args;
    args.value = 21;
    event.Raise(sender, args);

    EXPECT_EQ(doubler.seenSender, &sender);
    EXPECT_EQ(args.value, 42);
}

TEST(Event, CopiedHostStartsWithoutSubscriptions)
{
    Log log;
    TestEvent event;
    Subscriber original("o", log);
    event.AddHandler(original.First());

    auto copy = std::make_unique<Subscriber>(original);
    EXPECT_EQ(copy->RegistrationCount(&event), 0);
    // Had the copy taken over the registration, destroying it could unhook the original here.
    copy.reset();

    EXPECT_EQ(event.HandlerCount(), 1);
    EXPECT_EQ(original.RegistrationCount(&event), 1);
}

// Free-function subscribers of a one-argument event.
std::vector<int> g_staticCalls;
void RecordStatic(int value)
{
    g_staticCalls.push_back(value);
}
void RecordStaticNegated(int value)
{
    g_staticCalls.push_back(-value);
}

TEST(Event, StaticDelegateIsAddedRaisedAndRemovedLikeAnyOther)
{
    struct IntSubscriber : ZEventHandlerHost {
        void OnValue(int value) { g_staticCalls.push_back(value * 100); }
    };
    g_staticCalls.clear();
    ZEvent<int, ZNullTypelist> event;
    IntSubscriber host;
    event.AddHandler(ZOneArgStaticDelegate<int>(&RecordStatic));
    event.AddHandler(ZOneArgDelegate<IntSubscriber, IntSubscriber, int>(&host, &IntSubscriber::OnValue));
    // A static delegate has no host and is matched by its function, so this second add is a
    // duplicate and is dropped. Raising 3 then gives 3 from the function, 300 from the host's
    // member and -3 from the negating function.
    event.AddHandler(ZOneArgStaticDelegate<int>(&RecordStatic));
    event.AddHandler(ZOneArgStaticDelegate<int>(&RecordStaticNegated));
    EXPECT_EQ(host.RegistrationCount(&event), 1);

    event.Raise(3);
    EXPECT_EQ(g_staticCalls, (std::vector<int>{3, 300, -3}));

    event.RemoveHandler(ZOneArgStaticDelegate<int>(&RecordStatic));
    g_staticCalls.clear();
    event.Raise(4);
    EXPECT_EQ(g_staticCalls, (std::vector<int>{400, -4}));
    EXPECT_EQ(host.RegistrationCount(&event), 1);
}

// The clone is held through the base class, yet must bring along host, member and name. A delegate
// made without a name reports a default one.
TEST(Event, CloneKeepsHostMemberAndName)
{
    Log log;
    Subscriber subscriber("s", log);
    const ZTwoArgDelegate<Subscriber, Subscriber, TestSender&, TestEventArgs&> named(
        &subscriber, &Subscriber::OnFirst, QStringLiteral("Refresh"));

    const std::unique_ptr<ZDelegateBase> clone = named.Clone();

    EXPECT_TRUE(clone->IsSameSubscription(named));
    EXPECT_EQ(clone->Name(), QStringLiteral("Refresh"));
    EXPECT_EQ(subscriber.First().Name(), QStringLiteral("Unnamed event"));
    EXPECT_FALSE(subscriber.First().IsSameSubscription(subscriber.Second()));
}

}  // namespace

TEST(Event, SetSubscribedAddsOnTrueAndRemovesOnFalse)
{
    Harness harness;
    SetSubscribed(harness.event, harness.a->First(), true);
    SetSubscribed(harness.event, harness.b->First(), true);
    EXPECT_EQ(harness.Raise(), (Log{"a.first", "b.first"}));

    SetSubscribed(harness.event, harness.a->First(), false);
    EXPECT_EQ(harness.Raise(), (Log{"b.first"}));
    // Removing what is not there changes nothing.
    SetSubscribed(harness.event, harness.a->First(), false);
    EXPECT_EQ(harness.event.HandlerCount(), 1);
}

}  // namespace ZEventTests
