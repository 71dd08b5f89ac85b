/*
 * Checks the callback types by what reaches their targets and by how they compare. Callbacks to
 * members, lambdas and static functions run against small recording types, so a test can read back
 * which values were delivered and in what order. The holder tests follow ownership: a probe counts
 * live callbacks and runs across moves, resets and scope ends, and a callback that questions its
 * own holder while being destroyed shows whether the holder's lock is free by then.
 */
#include "core/threads/CallbackProbe.h"
#include "core/threads/ZCallback.h"
#include "core/threads/ZCallback0.h"
#include "core/threads/ZCallback1V.h"
#include "core/threads/ZCallback1VRef.h"
#include "core/threads/ZCallbackLambda.h"
#include "core/threads/ZCallbackOut1.h"
#include "core/threads/ZCallbackWithOutput1.h"
#include "core/threads/ZConstP1RefStaticCallback.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using CoreTests::CallbackProbe;

struct Host {
    void Bump() { ++bumps; }
    void Other() {}
    void Take(int value) { seen.push_back(value); }
    void TakeText(const std::string& text) { texts.push_back(text); }
    // Increments before recording, so a stored 5 is seen as 6 and then as 7.
    void Grow(int& value) { seen.push_back(++value); }

    int bumps = 0;
    std::vector<int> seen;
    std::vector<std::string> texts;
};

using Lambda = ZCallbackLambda<std::function<void()>>;

TEST(ZCallbackFamily, MembersReceiveTheStoredValueAsDeclared)
{
    Host host;
    ZCallback0<Host, Host> bump(&host, &Host::Bump);
    ZCallback1V<Host, Host, int> take(&host, &Host::Take, 5);
    ZCallback1VRef<Host, Host, int> grow(&host, &Host::Grow, 5);
    // The parameter is a reference but the argument is a temporary, gone before Invoke: the
    // callback has to keep a string of its own for "kept" to arrive.
    ZCallback1V<Host, Host, const std::string&> text(&host, &Host::TakeText, std::string("kept"));

    bump.Invoke();
    bump.Invoke();
    EXPECT_EQ(host.bumps, 2);

    // A copy each time: the stored value stays 5.
    take.Invoke();
    take.Invoke();
    // By reference: the member changes the stored value for the next call.
    grow.Invoke();
    grow.Invoke();
    EXPECT_EQ(host.seen, (std::vector<int>{5, 5, 6, 7}));

    text.Invoke();
    EXPECT_EQ(host.texts, std::vector<std::string>{"kept"});
}

TEST(ZCallbackFamily, EmptyLambdaRaisesBadFunctionCall)
{
    Lambda empty{std::function<void()>()};
    EXPECT_THROW(empty.Invoke(), std::bad_function_call);
}

TEST(ZCallbackFamily, IsSameAsComparesObjectAndMember)
{
    Host first;
    Host second;
    ZCallback0<Host, Host> bump(&first, &Host::Bump);
    ZCallback0<Host, Host> bumpAgain(&first, &Host::Bump);
    ZCallback0<Host, Host> bumpOther(&second, &Host::Bump);
    ZCallback0<Host, Host> other(&first, &Host::Other);
    ZCallback1V<Host, Host, int> takeOne(&first, &Host::Take, 1);
    ZCallback1V<Host, Host, int> takeTwo(&first, &Host::Take, 2);
    Lambda lambda{[] {}};
    Lambda lambdaCopy{lambda};

    // Holds references, so the callbacks above have to outlive the table.
    struct Case {
        const char* what;
        const ICallback& left;
        const ICallback& right;
        bool same;
    };
    const Case cases[] = {
        {"same object and member", bump, bumpAgain, true},
        {"other object", bump, bumpOther, false},
        {"other member", bump, other, false},
        {"stored values do not count", takeOne, takeTwo, true},
        {"member of another type", bump, takeOne, false},
        {"a lambda is itself", lambda, lambda, true},
        {"a copied lambda is another", lambda, lambdaCopy, false},
        {"lambda against member", lambda, bump, false},
        {"member against lambda", bump, lambda, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left.IsSameAs(c.right), c.same) << c.what;
        // The reversed check catches a comparison that looks at one side's type only, as with a
        // lambda against a member.
        EXPECT_EQ(c.right.IsSameAs(c.left), c.same) << c.what << " (reversed)";
    }
}

using Reply = ZCallbackOut1<QString>;

// A request handler's entry: it answers through the holder it was given.
void Answer(const QString& request, Reply reply)
{
    reply.Invoke(request + " done");
}
// Has Answer's signature, so callbacks to the two can differ in nothing but the function pointer.
void Ignore(const QString&, Reply) {}

struct Replies {
    void OnReply(QString text) { texts.append(text); }
    QStringList texts;
};

TEST(ZCallbackFamily, StaticCallbackGivesEveryCallAFreshCloneOfItsReplyHolder)
{
    Replies replies;
    using Static = ZConstP1RefStaticCallback<QString, Reply>;
    // Answer takes its Reply by value, so each Invoke has to pass a holder of its own; giving away
    // the stored one would leave the second call without a target.
    Static answer(&Answer, "request",
                  Reply(std::make_unique<ZCallbackWithOutput1<Replies, Replies, QString>>(&replies, &Replies::OnReply)));

    answer.Invoke();
    answer.Invoke();  // the stored holder kept its callback
    EXPECT_EQ(replies.texts, (QStringList{"request done", "request done"}));

    Static withoutReply(&Answer, "request", Reply());
    // Answer still invokes the holder it gets; an empty one does nothing, so the count below stays
    // at 2.
    withoutReply.Invoke();
    EXPECT_EQ(replies.texts.size(), 2);
}

TEST(ZCallbackFamily, StaticCallbackMatchesItsFunctionOnly)
{
    using Static = ZConstP1RefStaticCallback<QString, Reply>;
    Static answer(&Answer, "one", Reply());
    Static answerAgain(&Answer, "two", Reply());
    Static ignore(&Ignore, "one", Reply());
    Host host;
    ZCallback0<Host, Host> bump(&host, &Host::Bump);

    EXPECT_TRUE(answer.IsSameAs(answerAgain));
    EXPECT_FALSE(answer.IsSameAs(ignore));
    EXPECT_FALSE(answer.IsSameAs(bump));
    EXPECT_FALSE(bump.IsSameAs(answer));
    // The callback was never given this host: for a free function the match rests on the key
    // alone.
    EXPECT_TRUE(answer.Matches(&host, ZCallbackMemberKey::Of(&Answer)));
}

TEST(ZCallbackHolder, OwnsItsCallbackThroughMovesAndResets)
{
    CallbackProbe probe;
    {
        ZCallback first = probe.Make();
        ZCallback moved(std::move(first));
        EXPECT_TRUE(first.IsEmpty());
        first.Invoke();
        EXPECT_EQ(probe.Runs(), 0);
        moved.Invoke();
        EXPECT_EQ(probe.Runs(), 1);

        ZCallback target = probe.Make();
        EXPECT_EQ(probe.Alive(), 2);
        target = std::move(moved);  // the callback target held is deleted
        EXPECT_EQ(probe.Alive(), 1);
        EXPECT_TRUE(moved.IsEmpty());

        // The alias makes this a self-move that compilers don't warn about. An assignment that
        // dropped the target's callback before taking the source's would end up empty.
        ZCallback& self = target;
        target = std::move(self);
        EXPECT_FALSE(target.IsEmpty());

        target.Reset();
        EXPECT_EQ(probe.Alive(), 0);
        // Refilled so that leaving the scope has a callback to delete; the final 0 then covers the
        // holder's destructor.
        target = probe.Make();
    }
    EXPECT_EQ(probe.Alive(), 0);
}

// A callback whose destructor asks, from another thread, whether its holder
// is empty: that thread gets its answer at once only if the holder's lock
// is no longer held while the callback goes. The question outlives the
// callback, so a lock still held only delays the answer.
struct HolderQuestion {
    const ZCallback* holder = nullptr;
    // Kept outside the callback because a future from std::async blocks in its destructor until
    // the task ends. As a local of the callback's destructor it would wait for a thread that may
    // itself be waiting for the holder's lock.
    std::future<bool> pending;
    bool answeredAtOnce = false;
};

class HolderAskingCallback final : public ICallback {
public:
    explicit HolderAskingCallback(HolderQuestion& question) : m_question(question) {}
    ~HolderAskingCallback() override
    {
        // Copied to a local so that the lambda doesn't reach through this object, which may be
        // gone before the thread asks.
        const ZCallback* holder = m_question.holder;
        m_question.pending = std::async(std::launch::async, [holder] { return holder->IsEmpty(); });
        // Bounded, so that a lock still held shows up as false here instead of hanging the test.
        m_question.answeredAtOnce =
            m_question.pending.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    }
    void Invoke() override {}
    bool Matches(const void*, const ZCallbackMemberKey&) const override { return false; }
    bool IsSameAs(const ICallback&) const override { return false; }

private:
    HolderQuestion& m_question;
};

TEST(ZCallbackHolder, ACallbackIsDestroyedWithTheHoldersLockLetGo)
{
    const struct {
        const char* how;
        std::function<void(ZCallback&)> replace;
    } cases[] = {
        {"reset", [](ZCallback& holder) { holder.Reset(); }},
        {"moved onto", [](ZCallback& holder) { holder = ZCallback(); }},
    };
    for (const auto& c : cases) {
        HolderQuestion question;
        ZCallback holder(std::make_unique<HolderAskingCallback>(question));
        // Set once the holder exists and before it is replaced, because replacing runs the
        // destructor that reads it.
        question.holder = &holder;
        c.replace(holder);
        EXPECT_TRUE(question.answeredAtOnce) << c.how;
        // Waiting for the answer also keeps the holder and the question alive until the asking
        // thread is done with them.
        EXPECT_TRUE(question.pending.get()) << c.how;
    }
}

}  // namespace
