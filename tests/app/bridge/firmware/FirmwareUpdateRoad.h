#pragma once

#include "app/bridge/firmware/FirmwareUpdaterHandler.h"
#include "app/support/RecordedReplies.h"
#include "platform/clock/SimulatedClock.h"
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "support/FirmwareFolder.h"
#include "support/ImageRecords.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/detection/BleDeviceProbe.h"
#include "updates/flows/QuarvoFirmwareFlows.h"
#include "updates/manager/StatusRecorder.h"
#include "updates/support/FirmwareFakes.h"
#include "updates/support/FirmwareLinkRig.h"

#include <QtCore/QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Runs an action once, on the update's thread, when the progress of an
// update first reaches the mark: a device pulled out mid-transfer.
class AtFirmwareProgress final : public ZEventHandlerHost {
    using Delegate = ZOneArgDelegate<AtFirmwareProgress, AtFirmwareProgress, QuarvoFirmwareUpgradeStatusEventArgs&>;

public:
    AtFirmwareProgress(QuarvoFirmwareManager& manager, int mark, std::function<void()> action)
        : m_manager(manager), m_mark(mark), m_action(std::move(action))
    {
        m_manager.StatusEvent.AddHandler(Delegate(this, &AtFirmwareProgress::OnStatus));
    }
    ~AtFirmwareProgress() override
    {
        m_manager.StatusEvent.RemoveHandler(Delegate(this, &AtFirmwareProgress::OnStatus));
    }
    AtFirmwareProgress(const AtFirmwareProgress&) = delete;
    AtFirmwareProgress& operator=(const AtFirmwareProgress&) = delete;

    bool Happened() const { return m_happened; }

private:
    void OnStatus(QuarvoFirmwareUpgradeStatusEventArgs& args)
    {
        if (!args.finished && args.progress >= m_mark && !m_happened.exchange(true))
            m_action();
    }

    QuarvoFirmwareManager& m_manager;
    const int m_mark;
    const std::function<void()> m_action;
    std::atomic<bool> m_happened{false};
};

// The road of a firmware update from the page to a simulated device and
// back: the firmware handler as the dispatcher calls it, the firmware
// manager with the program's own probe and flows over a folder of the
// test's images, its poll as the hardware manager's connection poll makes
// it, and every pause on a simulated clock. The test plugs and unplugs
// devices and tells the manager of them as the hardware manager does.
class FirmwareUpdateRoad {
public:
    // Every pause moves the clock.
    explicit FirmwareUpdateRoad(Platform::SimulatedClock& clock)
        : pause(clock), probe(pause), flows(Services()), manager(&probe, &flows), recorder(manager), handler(manager)
    {
    }

    // The page's request text, read as the dispatcher reads it, and the
    // "result" of its one reply; nothing unless exactly one came for it.
    std::optional<JsonValue> Page(const std::string& method, const std::string& params = "{}")
    {
        const std::string text = R"({"jsonrpc":"2.0","requestId":"page-)" + std::to_string(++m_requests)
                                 + R"(","object":"FirmwareUpdaterHandler","method":")" + method
                                 + R"(","params":)" + params + "}";
        JSONRPCRequest request;
        if (!ReadJSONRPCRequest(text, request))
            return std::nullopt;
        std::vector<HandlerArgs> replies;
        HandlerCallback out(std::make_unique<AppTestSupport::RecordedReplies>(replies));
        handler.DoWork(request, out);
        JsonValue reply;
        if (replies.size() != 1 || replies[0].requestId != request.requestId
            || ReadJson(replies[0].replyText, reply) != JsonReadError::None || !reply.IsObject())
            return std::nullopt;
        const auto result = reply.AsObject().find("result");
        if (result == reply.AsObject().end())
            return std::nullopt;
        return result->second;
    }

    // One field of a progress answer, as text.
    static std::string Field(const std::optional<JsonValue>& reply, const char* key)
    {
        if (!reply || !reply->IsObject())
            return "<no reply>";
        const auto found = reply->AsObject().find(key);
        if (found == reply->AsObject().end())
            return "<absent>";
        std::string text;
        WriteJson(found->second, text);
        return text;
    }

    // The page offers exactly one device and the user starts its update
    // (asked for it, or not); false unless the start answers "RUNNING".
    bool OfferAndStart(bool byUser)
    {
        const std::optional<JsonValue> offered = Page("getInterfaces");
        if (!offered || !offered->IsArray() || offered->AsArray().size() != 1)
            return false;
        const std::string params = std::string(R"({"updateRequestedByUser":)") + (byUser ? "true" : "false") + "}";
        return Field(Page("updateFirmware", params), "status") == "\"RUNNING\"";
    }

    // The hardware manager's connection poll, and the wait for the step it
    // handed to the manager's thread. The bound only keeps a broken step
    // from hanging the test.
    bool PollAndWait()
    {
        manager.PollDevices(listener);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (manager.IsBusy()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            QThread::msleep(1);
        }
        return true;
    }

    // A HEX file of the bytes from the address, in the firmware folder.
    QString WriteHex(const QString& name, quint32 address, const QByteArray& bytes) const
    {
        return folder.WriteLines(name, ImageRecords::HexFileLines(address, bytes));
    }

    static QByteArray Pattern(int length, int seed)
    {
        QByteArray bytes(length, '\0');
        for (int i = 0; i < length; ++i)
            bytes[i] = char((i * seed + i / 251 + 3) & 0xFF);
        return bytes;
    }

    FirmwareFolder folder;
    ClockPause pause;
    BleDeviceProbe probe;
    QuarvoFirmwareFlows flows;
    QuarvoFirmwareManager manager;
    StatusRecorder recorder;
    FirmwareUpdaterHandler handler;
    RecordingUsbListener listener;

private:
    FirmwareFlowServices Services()
    {
        FirmwareFlowServices services;
        services.pause = &pause;
        services.firmwareFolder = folder.Path(QString());
        return services;
    }

    int m_requests = 0;
};
