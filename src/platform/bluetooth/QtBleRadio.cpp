/*
 * Runs Qt Bluetooth scanning and GATT client work on one dedicated event-loop thread and gives
 * callers a blocking interface to it. A call is queued to that thread, and its outcome comes back
 * through a shared one-shot result that the caller waits on with a timeout. Scans record the low
 * energy devices they report, so opening a link can reuse the full device info. On a link the
 * order matters: discover services, which also connects, then the characteristics of a service,
 * and after that notifications and writes, which look up the service owning the characteristic.
 */
#include "platform/bluetooth/QtBleRadio.h"

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothDeviceDiscoveryAgent>
#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtBluetooth/QLowEnergyController>
#include <QtBluetooth/QLowEnergyService>
#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace Platform {

// Named, not anonymous: the radio's thread class, which has linkage, holds one.
namespace QtBleRadioDetail {

// A result that the radio thread sets and another thread waits for.
template <typename T>
class RadioThreadResult {
public:
    // The first value wins and later ones are dropped, so several signals may compete to finish
    // one request: an error that follows a success changes nothing.
    void Set(T value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_value)
            return;
        m_value = std::move(value);
        m_ready.notify_all();
    }
    // Returns a copy, or an empty optional when nothing was set in time. A negative timeout counts
    // as 0, which still picks up a value that is already there.
    std::optional<T> Wait(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a Set that came before the wait as well as spurious wakeups.
        m_ready.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), [this] { return m_value.has_value(); });
        return m_value;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::optional<T> m_value;
};

}  // namespace QtBleRadioDetail

using QtBleRadioDetail::RadioThreadResult;

namespace {

// Long enough for any step that does not talk to the peer.
constexpr int LocalStepTimeoutMs = 5000;

BleUuid ToBleUuid(const QBluetoothUuid& uuid)
{
    const QByteArray bytes = uuid.toRfc4122();
    BleUuid result{};
    // Capped at the 16 bytes a BleUuid holds; a shorter input would leave the rest zero.
    std::copy(bytes.begin(), bytes.begin() + std::min<int>(bytes.size(), 16), result.begin());
    return result;
}

QBluetoothUuid ToQtUuid(const BleUuid& uuid)
{
    return QBluetoothUuid(QUuid::fromRfc4122(QByteArray(reinterpret_cast<const char*>(uuid.data()), 16)));
}

BleAdvertisement ToAdvertisement(const QBluetoothDeviceInfo& info)
{
    BleAdvertisement advertisement;
    advertisement.address = info.address().toUInt64();
    advertisement.localName = info.name();
    // An RSSI of 0 is passed on as 127; other values stay as they are, so -60 remains -60.
    advertisement.rssi = info.rssi() == 0 ? 127 : info.rssi();
    const QHash<quint16, QByteArray> manufacturers = info.manufacturerData();
    for (const quint16 company : info.manufacturerIds()) {
        const QByteArray bytes = manufacturers.value(company);
        advertisement.manufacturerData.push_back({company, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }
    return advertisement;
}

}  // namespace

// The thread with its event loop, and what lives on it.
class QtBleRadio::Thread {
public:
    Thread()
    {
        m_thread.setObjectName(QStringLiteral("BleRadio"));
        // Calls are queued to this object, so it must belong to the new thread for them to run
        // there. Calls posted before the loop is up wait in the queue.
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~Thread()
    {
        // The agent has to be deleted on the thread it lives on, which needs the loop still
        // running, so this comes before quit. The wait then matters because a QThread must not be
        // destroyed while it runs.
        Run([this] { delete m_agent.data(); });
        m_thread.quit();
        m_thread.wait();
    }

    // Runs the call on the radio thread (inline when already there) and
    // waits for it; false when it did not run in time.
    bool Run(std::function<void()> call, int timeoutMs = LocalStepTimeoutMs)
    {
        // Without this, a call made from a handler would wait for the very loop it is blocking.
        if (QThread::currentThread() == &m_thread) {
            call();
            return true;
        }
        // A timeout does not cancel the call, which may still run later. That is why this result
        // is shared, and why whatever a call writes to must not live on the caller's stack.
        auto done = std::make_shared<RadioThreadResult<bool>>();
        QMetaObject::invokeMethod(
            &m_context, [call = std::move(call), done] {
                call();
                done->Set(true);
            },
            Qt::QueuedConnection);
        return done->Wait(timeoutMs).has_value();
    }

    // The receiver of the scan connections: their handlers run on the radio thread, and
    // disconnecting this object drops them all together.
    QObject& Context() { return m_context; }

    // Radio thread only.
    QBluetoothDeviceDiscoveryAgent& Agent()
    {
        // Made on first use, not in the constructor, because the constructor runs on another
        // thread than the one the agent's parent belongs to.
        if (m_agent == nullptr) {
            m_agent = new QBluetoothDeviceDiscoveryAgent(&m_context);
            // Until stopped rather than for a fixed time.
            m_agent->setLowEnergyDiscoveryTimeout(0);
        }
        return *m_agent;
    }
    // Latest info by address, written by scan reports and read by OpenLink. Both happen on the
    // radio thread, so there is no lock. Stopping a scan keeps the entries.
    std::map<std::uint64_t, QBluetoothDeviceInfo> seen;

private:
    QThread m_thread;
    QObject m_context;
    QPointer<QBluetoothDeviceDiscoveryAgent> m_agent;
};

namespace {

// The controller of one peer and its services; lives on the radio thread
// and is only touched there.
class QtLinkCore final : public QObject {
public:
    QtLinkCore(const QBluetoothDeviceInfo& info, BleLinkHandlers handlers)
        : m_handlers(std::move(handlers)), m_name(info.name())
    {
        m_controller = QLowEnergyController::createCentral(info, this);
        // Reports a loss once per established connection: a connection attempt that fails finds
        // m_connected still false and stays silent here. The flag is cleared before the handler
        // runs, so a handler asking IsConnected gets false.
        connect(m_controller, &QLowEnergyController::disconnected, this, [this] {
            if (m_connected && !m_closed) {
                m_connected = false;
                if (m_handlers.linkLost)
                    m_handlers.linkLost();
            }
            m_connected = false;
        });
    }

    void Close()
    {
        // Closing is final, as nothing resets m_closed. The signals are cut before
        // disconnectFromDevice so that the disconnect asked for here is not reported as a lost
        // link. It runs twice when Disconnect is followed by the link's end.
        m_closed = true;
        m_connected = false;
        m_controller->disconnect(this);
        m_controller->disconnectFromDevice();
        for (QLowEnergyService* service : m_services)
            service->disconnect(this);
    }

    QString Name() const { return m_name; }
    bool IsConnected() const { return m_connected; }

    // Connects if needed, then lists the services. It returns at once; the result is set by
    // whichever comes first, the end of discovery, an error or a disconnect, the last two giving
    // nullopt.
    void Discover(std::shared_ptr<RadioThreadResult<std::optional<std::vector<BleUuid>>>> result)
    {
        auto finish = [this, result] {
            std::vector<BleUuid> services;
            for (const QBluetoothUuid& uuid : m_controller->services())
                services.push_back(ToBleUuid(uuid));
            result->Set(services);
        };
        auto fail = [result] { result->Set(std::nullopt); };
        // Hooked up before connecting so that no outcome is missed. Listening for the disconnect
        // spares the caller the full timeout when the peer goes away.
        connect(m_controller, &QLowEnergyController::discoveryFinished, this, finish);
        connect(m_controller, QOverload<QLowEnergyController::Error>::of(&QLowEnergyController::error), this, fail);
        connect(m_controller, &QLowEnergyController::disconnected, this, fail);
        // Services already discovered are answered from the controller without asking the peer
        // again.
        if (m_controller->state() == QLowEnergyController::DiscoveredState) {
            finish();
            return;
        }
        // Discovery needs an established connection, so it is chained to the connected signal.
        connect(m_controller, &QLowEnergyController::connected, this, [this] {
            m_connected = true;
            m_controller->discoverServices();
        });
        if (m_controller->state() == QLowEnergyController::UnconnectedState)
            m_controller->connectToDevice();
    }

    // Lists one service's characteristics and records their owner, which SetNotifications and
    // Write depend on.
    void DiscoverDetails(const BleUuid& uuid,
                         std::shared_ptr<RadioThreadResult<std::optional<std::vector<BleUuid>>>> result)
    {
        QLowEnergyService* service = ServiceFor(uuid);
        if (service == nullptr) {
            result->Set(std::nullopt);
            return;
        }
        auto finish = [this, service, result] {
            std::vector<BleUuid> characteristics;
            for (const QLowEnergyCharacteristic& characteristic : service->characteristics()) {
                characteristics.push_back(ToBleUuid(characteristic.uuid()));
                // Keyed by characteristic alone: if two services list the same UUID, the one whose
                // details finished last receives its writes.
                m_owners[characteristics.back()] = service;
            }
            result->Set(characteristics);
        };
        if (service->state() == QLowEnergyService::ServiceDiscovered) {
            finish();
            return;
        }
        connect(service, &QLowEnergyService::stateChanged, this, [finish](QLowEnergyService::ServiceState state) {
            if (state == QLowEnergyService::ServiceDiscovered)
                finish();
        });
        // This connection outlives the request, but a later service error finds the result already
        // set and changes nothing.
        connect(service, QOverload<QLowEnergyService::ServiceError>::of(&QLowEnergyService::error), this,
                [result] { result->Set(std::nullopt); });
        service->discoverDetails();
    }

    // Yields false at once when DiscoverDetails has not listed the characteristic; otherwise true
    // comes with the confirmed descriptor write.
    void SetNotifications(const BleUuid& uuid, bool enable, std::shared_ptr<RadioThreadResult<bool>> result)
    {
        QLowEnergyService* service = OwnerOf(uuid);
        if (service == nullptr) {
            result->Set(false);
            return;
        }
        const QLowEnergyDescriptor descriptor = service->characteristic(ToQtUuid(uuid))
                                                    .descriptor(QBluetoothUuid::ClientCharacteristicConfiguration);
        // One check for two cases: a characteristic that is not found yields an invalid descriptor
        // too.
        if (!descriptor.isValid()) {
            result->Set(false);
            return;
        }
        // The slot needs its own connection handle to remove itself after the first confirmation;
        // otherwise each call would leave another slot behind on the service.
        auto written = std::make_shared<QMetaObject::Connection>();
        *written = connect(service, &QLowEnergyService::descriptorWritten, this,
                           [written, result](const QLowEnergyDescriptor&, const QByteArray&) {
                               QObject::disconnect(*written);
                               result->Set(true);
                           });
        // The value is 16 bits, little-endian: 01 00 is 1, which turns notifications on, and 00 00
        // turns them off.
        service->writeDescriptor(descriptor, enable ? QByteArray::fromHex("0100") : QByteArray::fromHex("0000"));
    }

    // Written means handed to Qt; a write without response brings no confirmation from the peer.
    BleWriteResult Write(const BleUuid& uuid, const QByteArray& bytes)
    {
        QLowEnergyService* service = OwnerOf(uuid);
        if (!m_connected || service == nullptr)
            return BleWriteResult::Unreachable;
        service->writeCharacteristic(service->characteristic(ToQtUuid(uuid)), bytes,
                                     QLowEnergyService::WriteWithoutResponse);
        return BleWriteResult::Written;
    }

private:
    // Keeps one object per service UUID, so its notification signal is connected once however
    // often details are requested. Returns null when the controller cannot create the service.
    QLowEnergyService* ServiceFor(const BleUuid& uuid)
    {
        const QBluetoothUuid qtUuid = ToQtUuid(uuid);
        for (QLowEnergyService* service : m_services)
            if (service->serviceUuid() == qtUuid)
                return service;
        QLowEnergyService* service = m_controller->createServiceObject(qtUuid, this);
        if (service == nullptr)
            return nullptr;
        m_services.push_back(service);
        connect(service, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic& characteristic, const QByteArray& value) {
                    if (m_closed || !m_handlers.notification)
                        return;
                    // The bytes belong to the signal's array, so a handler that needs them after
                    // it returns must copy them.
                    m_handlers.notification(ToBleUuid(characteristic.uuid()),
                                            reinterpret_cast<const std::uint8_t*>(value.constData()), value.size());
                });
        return service;
    }

    QLowEnergyService* OwnerOf(const BleUuid& uuid) const
    {
        const auto found = m_owners.find(uuid);
        return found == m_owners.end() ? nullptr : found->second;
    }

    const BleLinkHandlers m_handlers;
    const QString m_name;
    QLowEnergyController* m_controller = nullptr;
    std::vector<QLowEnergyService*> m_services;
    // Pointers into m_services; the service objects are children of this core and go with it.
    std::map<BleUuid, QLowEnergyService*> m_owners;
    bool m_connected = false;
    bool m_closed = false;
};

// The calling side of a link: every call is carried to the radio thread.
class QtLink final : public BleLink {
public:
    // The name is copied so that Name needs no trip to the radio thread. The link keeps a
    // reference to the thread, so it must end before the radio does.
    QtLink(QtBleRadio::Thread& thread, QtLinkCore* core) : m_thread(thread), m_core(core), m_name(core->Name()) {}
    ~QtLink() override
    {
        // deleteLater, not delete, because a link may be ended from inside one of the core's own
        // handlers, where this runs inline and the core must last until the handler returns.
        m_thread.Run([core = m_core] {
            if (core != nullptr) {
                core->Close();
                core->deleteLater();
            }
        });
    }

    QString Name() const override { return m_name; }

    bool IsConnected() const override
    {
        auto connected = std::make_shared<RadioThreadResult<bool>>();
        m_thread.Run([core = m_core, connected] { connected->Set(core != nullptr && core->IsConnected()); });
        // Run has already waited, so 0 is enough here; if the call did not run in time, the answer
        // is false.
        return connected->Wait(0).value_or(false);
    }

    // Run returns once discovery has been started, and timeoutMs counts from then. Timeout and
    // failure both come out as nullopt. Called on the radio thread, the wait would hold up the
    // loop that delivers the answer.
    std::optional<std::vector<BleUuid>> DiscoverServices(int timeoutMs) override
    {
        auto result = std::make_shared<RadioThreadResult<std::optional<std::vector<BleUuid>>>>();
        m_thread.Run([core = m_core, result] {
            if (core != nullptr)
                core->Discover(result);
        });
        return result->Wait(timeoutMs).value_or(std::nullopt);
    }

    std::optional<std::vector<BleUuid>> DiscoverCharacteristics(const BleUuid& service, int timeoutMs) override
    {
        auto result = std::make_shared<RadioThreadResult<std::optional<std::vector<BleUuid>>>>();
        m_thread.Run([core = m_core, service, result] {
            if (core != nullptr)
                core->DiscoverDetails(service, result);
        });
        // An empty list means the service has no characteristics, while nullopt means failure or
        // timeout.
        return result->Wait(timeoutMs).value_or(std::nullopt);
    }

    bool SetNotifications(const BleUuid& characteristic, bool enable, int timeoutMs) override
    {
        auto result = std::make_shared<RadioThreadResult<bool>>();
        m_thread.Run([core = m_core, characteristic, enable, result] {
            if (core != nullptr)
                core->SetNotifications(characteristic, enable, result);
        });
        return result->Wait(timeoutMs).value_or(false);
    }

    BleWriteResult WriteWithoutResponse(const BleUuid& characteristic, const std::uint8_t* bytes, int length,
                                        int timeoutMs) override
    {
        auto result = std::make_shared<RadioThreadResult<BleWriteResult>>();
        // Copied because the queued call may run after the caller's buffer is gone. A negative
        // length gives an empty payload.
        const QByteArray payload(reinterpret_cast<const char*>(bytes), std::max(length, 0));
        m_thread.Run(
            [core = m_core, characteristic, payload, result] {
                result->Set(core != nullptr ? core->Write(characteristic, payload) : BleWriteResult::Unreachable);
            },
            timeoutMs);
        // TimedOut says the write had not run in time, not that it will not be sent: the call
        // stays queued.
        return result->Wait(0).value_or(BleWriteResult::TimedOut);
    }

    void Disconnect() override
    {
        // The core stays alive until the link is destroyed, and the handlers are not told of this
        // disconnect.
        m_thread.Run([core = m_core] {
            if (core != nullptr)
                core->Close();
        });
    }

private:
    QtBleRadio::Thread& m_thread;
    // Deleted on the radio thread when the link ends.
    const QPointer<QtLinkCore> m_core;
    const QString m_name;
};

}  // namespace

QtBleRadio::QtBleRadio() : m_thread(std::make_unique<Thread>()) {}

// Defined here because destroying the unique_ptr needs the complete Thread type.
QtBleRadio::~QtBleRadio() = default;

// True when the agent started without an error; a handler given to an earlier scan is replaced.
bool QtBleRadio::StartScan(AdvertisementHandler handler)
{
    auto started = std::make_shared<bool>(false);
    Thread& thread = *m_thread;
    thread.Run([&thread, handler = std::move(handler), started] {
        QBluetoothDeviceDiscoveryAgent& agent = thread.Agent();
        // Drops the previous scan's connections; otherwise a second StartScan would report each
        // device to both handlers.
        agent.disconnect(&thread.Context());
        auto report = [&thread, handler](const QBluetoothDeviceInfo& info) {
            if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
                return;
            // Stored before the handler runs, so a handler that opens a link to this device finds
            // its info.
            thread.seen[info.address().toUInt64()] = info;
            handler(ToAdvertisement(info));
        };
        QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &thread.Context(), report);
        QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, &thread.Context(),
                         [report](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { report(info); });
        // BlueZ scans actively, so scan responses (the local name) arrive.
        agent.start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        *started = agent.error() == QBluetoothDeviceDiscoveryAgent::NoError;
    });
    return *started;
}

void QtBleRadio::StopScan()
{
    // Queued calls run between events, so once Run has succeeded from another thread no report is
    // still in progress. Disconnecting first keeps stop from causing new ones.
    Thread& thread = *m_thread;
    thread.Run([&thread] {
        QBluetoothDeviceDiscoveryAgent& agent = thread.Agent();
        agent.disconnect(&thread.Context());
        agent.stop();
    });
}

// Creates the core on the radio thread, where it must live, but does not connect yet;
// DiscoverServices does that.
std::unique_ptr<BleLink> QtBleRadio::OpenLink(std::uint64_t address, BleLinkHandlers handlers)
{
    auto core = std::make_shared<QPointer<QtLinkCore>>();
    auto sharedHandlers = std::make_shared<BleLinkHandlers>(std::move(handlers));
    Thread& thread = *m_thread;
    thread.Run([&thread, address, sharedHandlers, core] {
        const auto seen = thread.seen.find(address);
        // An address no scan has reported gets bare info with an empty name, so the link's Name is
        // empty too.
        const QBluetoothDeviceInfo info = seen != thread.seen.end()
                                              ? seen->second
                                              : QBluetoothDeviceInfo(QBluetoothAddress(address), QString(), 0);
        *core = new QtLinkCore(info, *sharedHandlers);
    });
    // Still null when the radio thread did not get to the call in time.
    if (*core == nullptr)
        return nullptr;
    return std::make_unique<QtLink>(thread, *core);
}

}  // namespace Platform
