// The firmware handler where the page reaches it: on pooled workers, several
// requests at once, while the update thread reports progress and the
// data-engine thread plugs and unplugs devices. Meant for ThreadSanitizer
// too (KELVANE_SANITIZE=thread).
#include "app/bridge/ThreadDispatcher.h"
#include "app/bridge/firmware/FirmwareHandlerRig.h"
#include "app/support/FakePage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using AppTestSupport::FirmwareHandlerRig;
using AppTestSupport::LabeledComponent;

// Goes through the real dispatcher instead of calling the handler directly. With no update
// started, progress already reads "FINISHED" out of 100, and an unknown method still gets a
// result, an object holding the error.
TEST(FirmwareHandlerThroughTheDispatcher, AnswersThePageObjectOnAPooledWorker)
{
    // Declared before the page, which holds a pointer to it, so it is destroyed after the page.
    ThreadDispatcher dispatcher;
    AppTestSupport::FakePage page(&dispatcher);
    const JsonValue progress = page.AskResult("FirmwareUpdaterHandler", "getUpdateFirmwareProgress");
    ASSERT_TRUE(progress.IsObject());
    EXPECT_EQ(progress.AsObject().at("method"), JsonValue("FirmwareUpdaterManager::updateFirmware"));
    EXPECT_EQ(progress.AsObject().at("status"), JsonValue("FINISHED"));
    EXPECT_EQ(progress.AsObject().at("maxProgress"), JsonValue(100));
    const JsonValue unknown = page.AskResult("FirmwareUpdaterHandler", "reboot");
    ASSERT_TRUE(unknown.IsObject());
    EXPECT_EQ(unknown.AsObject().at("error").AsObject().at("message"), JsonValue("Unrecognized Command"));
}

// Whether the result has the kind the method always answers with.
bool HasFirmwareMethodsKind(const std::string& method, const JsonValue& result)
{
    // At most one entry, however many devices are registered at that moment.
    if (method == "getInterfaces" || method == "getZpxInterface")
        return result.IsArray() && result.AsArray().size() <= 1;
    if (method == "updateFirmware" || method == "getUpdateFirmwareProgress")
        return result.IsObject() && result.AsObject().count("status") == 1;
    // The other methods in the request mix, ignoreUpdates and updateCurrentStateForDevice, answer
    // a bare true.
    return result == JsonValue(true);
}

TEST(FirmwareHandlerThreads, ConcurrentRequestsStatusEventsAndUnplugsEachRequestAnswered)
{
    // Only this thread may call Register, since it grows the rig's driver list without a lock; the
    // workers use only Call, which records replies in a vector of its own.
    FirmwareHandlerRig rig;
    const FirmwareComponent outdated = LabeledComponent("Main", 1, 1, 0, 2, 0);
    for (const char* name : {"KV-TEMP 100200", "KV-TEMP 300400"})
        ASSERT_NE(rig.Register({name, {outdated}}), nullptr);

    constexpr int kRequestThreads = 4;
    constexpr int kRequestsPerThread = 300;
    const std::vector<std::pair<std::string, JsonValue>> requests{
        {"getInterfaces", JsonObject()},
        {"updateFirmware", JsonObject{{"updateRequestedByUser", true}}},
        {"getUpdateFirmwareProgress", JsonObject()},
        {"getZpxInterface", JsonObject()},
        {"ignoreUpdates", JsonObject()},
        {"getInterfaces", JsonObject{{"deviceId", 52598128}}},
        {"updateCurrentStateForDevice", JsonObject{{"interfaceId", 52135784}}},
        {"updateCurrentStateForDevice", JsonObject{{"interfaceId", 52598128}}},
    };
    // Workers only count mismatches; the check comes after they are joined.
    std::atomic<int> wrongAnswers{0};
    std::atomic<bool> requestsDone{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kRequestThreads; ++t) {
        // The index is copied because the loop changes it; everything else is captured by
        // reference and must outlive the joins below.
        workers.emplace_back([&, t] {
            for (int i = 0; i < kRequestsPerThread; ++i) {
                // Each worker starts at a different request: worker 3 begins with getZpxInterface
                // and at i = 5 wraps to index 0. In 300 turns each one sends all eight at least 37
                // times.
                const auto& [method, params] = requests[(i + t) % requests.size()];
                const std::optional<JsonValue> result = rig.Call(method, params);
                if (!result || !HasFirmwareMethodsKind(method, *result))
                    ++wrongAnswers;
            }
        });
    }
    // The update thread's reports.
    std::thread updater([&] {
        for (int i = 0; !requestsDone; ++i) {
            QuarvoFirmwareUpgradeStatusEventArgs status;
            // Progress runs from 0 to 100 and starts again at 0.
            status.progress = i % 101;
            status.componentLabel = QStringLiteral("Main");
            rig.manager.StatusEvent.Raise(status);
            std::this_thread::yield();
        }
    });
    // The data-engine thread: a device comes and goes; one left due for
    // update stays registered, waiting for its return, as the manager keeps it.
    int unplugged = 0;
    while (unplugged < 200) {
        QuarvoFirmwareDevice* device = rig.Register({"KV-FORCE 1A2B3C", {outdated}, 16});
        ASSERT_NE(device, nullptr);
        rig.Unplug(*device);
        ++unplugged;
    }
    // The flag is set only after the workers are joined, so status events keep coming as long as
    // requests are being served.
    for (std::thread& worker : workers)
        worker.join();
    requestsDone = true;
    updater.join();

    EXPECT_EQ(wrongAnswers.load(), 0);
    // The last event may have left any progress behind, so only the kind of answer is checked.
    const std::optional<JsonValue> last = rig.Call("getUpdateFirmwareProgress");
    ASSERT_TRUE(last.has_value());
    EXPECT_TRUE(HasFirmwareMethodsKind("getUpdateFirmwareProgress", *last));
}

}  // namespace
