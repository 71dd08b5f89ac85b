#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVector>

#include <functional>
#include <utility>
#include <vector>

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "updates/IFirmwareDeviceProbe.h"
#include "updates/IFirmwareUpdateFlows.h"
#include "updates/QuarvoFirmwareDevice.h"

// A USB device as the firmware manager sees it: ids, transport and name.
class FakeFirmwareUsb final : public UsbDriver {
public:
    FakeFirmwareUsb(int productId, int connectionType = 1, int vendorId = 0x0945)
        : m_vendorId(vendorId), m_productId(productId), m_connectionType(connectionType)
    {
    }
    int GetVendorId() const override { return m_vendorId; }
    int GetProductId() const override { return m_productId; }
    int GetConnectionType() const override { return m_connectionType; }
    QString GetDeviceName() const override { return QStringLiteral("USB:%1").arg(m_productId, 0, 16); }

private:
    int m_vendorId;
    int m_productId;
    int m_connectionType;
};

class FakeFirmwareBle final : public QuarvoBLEDriver {
public:
    explicit FakeFirmwareBle(int deviceType) : m_deviceType(deviceType) {}
    int GetDeviceTypeId() override { return m_deviceType; }

private:
    int m_deviceType;
};

// Answers for the devices the test attached: by driver, the unique ID, the
// boot mode and the components; a driver without answers cannot be asked.
class FakeFirmwareProbe final : public IFirmwareDeviceProbe {
public:
    struct Answers {
        quint32 uniqueId = 0;
        bool bootMode = false;
        QVector<FirmwareComponent> components;
    };

    void Answer(const UsbDriver* usb, Answers answers) { m_usb[usb] = std::move(answers); }
    void AnswerBle(const QuarvoBLEDriver* ble, Answers answers) { m_ble[ble] = std::move(answers); }

    quint32 ReadDeviceUniqueId(UsbDriver* usb) override { return m_usb.value(usb).uniqueId; }
    bool DetectBootMode(QuarvoFirmwareDevice& device) override
    {
        ++bootModeReads;
        if (!m_usb.contains(device.GetUsbDriver()))
            return false;
        device.SetBootMode(m_usb.value(device.GetUsbDriver()).bootMode);
        return true;
    }
    bool WriteUniqueId(QuarvoFirmwareDevice& device) override
    {
        device.SetUniqueId(m_usb.value(device.GetUsbDriver()).uniqueId);
        return m_usb.contains(device.GetUsbDriver());
    }
    bool ReadFirmwareInfo(QuarvoFirmwareDevice& device) override
    {
        ++componentReads;
        const Answers* answers = m_usb.contains(device.GetUsbDriver()) ? &m_usb[device.GetUsbDriver()]
                                 : m_ble.contains(device.GetBleDriver()) ? &m_ble[device.GetBleDriver()]
                                                                         : nullptr;
        if (!answers)
            return false;
        device.SetBootMode(answers->bootMode);
        device.SetComponents(answers->components);
        return true;
    }

    int bootModeReads = 0;
    int componentReads = 0;

private:
    QHash<const UsbDriver*, Answers> m_usb;
    QHash<const QuarvoBLEDriver*, Answers> m_ble;
};

// Records which flow ran on which device and thread, and answers with the
// test's script (true unless told).
class FakeFirmwareFlows final : public IFirmwareUpdateFlows {
public:
    bool Run(FirmwareUpdateFlow flow, QuarvoFirmwareDevice& device) override
    {
        runs.push_back({flow, device.GetId()});
        thread = QThread::currentThread();
        return script ? script(device) : true;
    }

    std::vector<std::pair<FirmwareUpdateFlow, int>> runs;
    QThread* thread = nullptr;
    std::function<bool(QuarvoFirmwareDevice&)> script;
};

// The hardware manager's USB listener: records the arrivals announced to it.
class RecordingUsbListener final : public UsbDriverEventHandler {
public:
    void OnUsbDeviceArrived(UsbDriver* driver) override { arrived.push_back(driver); }
    void OnUsbDeviceRemoved(UsbDriver*) override {}
    std::vector<UsbDriver*> arrived;
};

// A component of the type at a version, with the table's latest version.
inline FirmwareComponent MakeComponent(int type, FirmwareVersion current, FirmwareVersion latest = {})
{
    FirmwareComponent component;
    component.type = type;
    component.current = current;
    component.latest = latest;
    return component;
}

// The components' types and major.minor versions as one text ("1@1.10 3@1.5").
inline QString ComponentsText(const QVector<FirmwareComponent>& components)
{
    QStringList parts;
    for (const FirmwareComponent& c : components)
        parts << QStringLiteral("%1@%2.%3").arg(c.type).arg(c.current[0]).arg(c.current[1]);
    return parts.join(QLatin1Char(' '));
}
