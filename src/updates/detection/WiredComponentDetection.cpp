#include "updates/detection/WiredComponentDetection.h"

#include "hardware/wired/usb/UsbDriver.h"
#include "updates/FirmwareVersionText.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/detection/FirmwareBuildDate.h"
#include "updates/detection/IWiredDeviceQueries.h"
#include "updates/detection/UsbIdentities.h"
#include "updates/table/FirmwareTable.h"

#include <QtCore/QHash>

namespace {

constexpr int kBleBridgeType = 45;
const QString kLoggerDatasheetFile = QStringLiteral("\\\\__flash\\datasheets\\datasheet.lang");

bool IsAskedForInfo(const UsbDriver& usb)
{
    return usb.GetVendorId() == kQuarvoVendorId && usb.GetProductId() != kNeverAskedProductId;
}

QChar ModeOf(const IWiredDeviceQueries::DeviceInfo& info)
{
    return info.text.isEmpty() ? QChar() : info.text[0];
}

// Appends the components of one device, each a copy of the wired record.
class ComponentList {
public:
    ComponentList(const FirmwareComponent& wired, QVector<FirmwareComponent>& components)
        : m_wired(wired), m_components(components)
    {
    }

    FirmwareComponent& Add(int type)
    {
        m_components.append(m_wired);
        m_components.last().type = type;
        return m_components.last();
    }
    FirmwareComponent& AddAt(int type, int major, int minor)
    {
        FirmwareComponent& component = Add(type);
        component.current = {major, minor, 0, 0};
        component.buildDate.clear();
        return component;
    }

private:
    const FirmwareComponent& m_wired;
    QVector<FirmwareComponent>& m_components;
};

// The BLE bridge of the Nx460 and the spectrometer's second generation.
bool AddBleBridge(ComponentList& list, IWiredDeviceQueries& queries)
{
    IWiredDeviceQueries::DeviceInfo bridge;
    if (!queries.GetDeviceInfo(1, bridge))
        return false;
    FirmwareComponent& component = list.AddAt(kBleBridgeType, bridge.major, bridge.minor);
    component.bootMode = false;
    component.generation = 1;
    return true;
}

// The handheld logger: main, FPGA and power manager from its version words,
// then its datasheet set.
void AddLoggerComponents(ComponentList& list, IWiredDeviceQueries& queries, QChar mode, bool boot,
                         const QString& buildDate)
{
    std::array<quint32, 3> words{};
    if (mode != QLatin1Char('G') || !queries.GetQvxVersions(words))
        words = {};
    const int types[] = {14, 15, 16};
    for (int i = 0; i < 3; ++i) {
        FirmwareComponent& component =
            list.AddAt(types[i], static_cast<int>(words[i] >> 16 & 0xFF), static_cast<int>(words[i] & 0xFF));
        if (i == 0)
            component.buildDate = buildDate;
    }
    const bool datasheets = !boot && mode != QLatin1Char('X') && queries.OpenFile(kLoggerDatasheetFile);
    list.AddAt(17, datasheets ? 1 : 0, 0);
}

}  // namespace

bool DetectWiredBootMode(QuarvoFirmwareDevice& device, IWiredDeviceQueries& queries)
{
    const UsbDriver* usb = device.GetUsbDriver();
    if (!usb)
        return false;
    // Read as the controller's vendor id: 0x0547 is no product of the maker.
    if (usb->GetVendorId() == kTrevaxoBootVendorId)
        device.SetBootMode(true);
    if (!IsAskedForInfo(*usb))
        return true;
    IWiredDeviceQueries::DeviceInfo info;
    if (!queries.GetDeviceInfo(0, info))
        return false;
    const bool modeB = ModeOf(info) == QLatin1Char('B');
    const int product = usb->GetProductId();
    switch (product) {
    case 2:
    case 256:
        device.SetBootMode(info.major >= 2 && modeB);
        break;
    case 3:
        device.SetBootMode(false);
        break;
    case 6:
        device.SetBootMode(modeB);
        device.SetExtendedBootMode(ModeOf(info) == QLatin1Char('X'));
        break;
    case 9:
    case 10:
    case 11:
    case 13:
    case 15:
    case 16:
    case 17:
    case 32:
    case 33:
        device.SetBootMode(modeB);
        break;
    case 12:
    case 14:
        device.SetBootMode(modeB && queries.GetHardwareGeneration() == 2);
        break;
    default:
        if (!IsWirelessSensorProduct(product))
            break;
        device.SetBootMode(modeB);
        if (QVector<FirmwareComponent> components = device.Components(); components.size() >= 2) {
            components[1].current = {info.major, info.minor, 0, 0};
            device.SetComponents(components);
        }
        break;
    }
    return true;
}

void DetectedComponents::ApplyTo(QuarvoFirmwareDevice& device) const
{
    device.SetBootMode(bootMode);
    device.SetExtendedBootMode(extendedBootMode);
    device.SetWireless(wireless);
    device.SetComponents(components);
}

bool ReadWiredReport(const UsbDriver& usb, IWiredDeviceQueries& queries, WiredDeviceReport& report)
{
    report = {};
    if (!IsAskedForInfo(usb))
        return true;
    if (!queries.GetDeviceInfo(0, report.info))
        return false;
    report.record.generation = queries.GetHardwareGeneration();
    report.record.current = {report.info.major, report.info.minor, 0, 0};
    report.record.buildDate = FormatBuildDate(report.info.text);
    report.mode = ModeOf(report.info);
    return true;
}

bool AddProductComponents(const UsbDriver& usb, const WiredDeviceReport& report, IWiredDeviceQueries& queries,
                          const FirmwareTable& table, DetectedComponents& detected)
{
    const FirmwareComponent& wired = report.record;
    const IWiredDeviceQueries::DeviceInfo& info = report.info;
    const QChar mode = report.mode;
    const bool boot = report.IsInBootLoader();
    bool& bootMode = detected.bootMode;
    ComponentList list(wired, detected.components);
    if (usb.GetVendorId() == kTrevaxoBootVendorId) {
        list.Add(4);
        list.Add(6);
        return true;
    }
    if (!IsAskedForInfo(usb))
        return true;
    const int generation = wired.generation;
    switch (usb.GetProductId()) {
    case 2:
        list.Add(info.major < 2 ? 1 : 8);
        if (CompareFirmwareVersion(wired.current, QStringLiteral("1.9")) > 0
            && CompareFirmwareVersion(wired.current, QStringLiteral("2.0")) < 0)
            list.AddAt(3, 1, queries.GetCpldVersion(0));
        bootMode = boot && info.major > 1;
        break;
    case 3: {
        list.Add(4);
        const FirmwareTableRow* logic = table.Find(6);
        const quint32 latest = logic ? logic->latest : 0;
        list.AddAt(6, static_cast<int>(latest >> 16), static_cast<int>(latest & 0xFFFF));
        bootMode = false;
        break;
    }
    case 5:
        list.Add(7);
        bootMode = false;
        break;
    case 6:
        AddLoggerComponents(list, queries, mode, boot, wired.buildDate);
        detected.extendedBootMode = mode == QLatin1Char('X');
        bootMode = boot;
        break;
    case 9:
        list.Add(CompareFirmwareVersion(wired.current, QStringLiteral("2.0")) < 0 ? 11 : 25);
        bootMode = boot;
        break;
    case 12:
        list.Add(generation == 2 ? 42 : 22);
        bootMode = boot && generation == 2;
        break;
    case 14:
        list.Add(generation == 2 ? 43 : generation == 3 ? 46 : 28);
        if ((generation == 2 || generation == 3) && !AddBleBridge(list, queries))
            return false;
        bootMode = boot && generation == 2;
        break;
    case 32:
        if (queries.GetHardwareGeneration() == 2) {
            list.Add(44);
            if (!AddBleBridge(list, queries))
                return false;
        } else {
            list.Add(26);
        }
        bootMode = boot;
        break;
    case 256:
        list.Add(info.major < 2 ? 0 : 9);
        bootMode = boot && info.major > 1;
        break;
    default: {
        // The kinds with one component and the boot mode of their mode.
        static const QHash<int, int> kSingleComponent = {{10, 18}, {11, 20}, {13, 10}, {15, 32}, {16, 35},
                                                         {17, 41}, {33, 27}, {0xFFFF, 29}};
        const auto single = kSingleComponent.find(usb.GetProductId());
        if (single != kSingleComponent.end()) {
            list.Add(single.value());
            bootMode = boot;
        }
        break;
    }
    }
    return true;
}

bool ReadWiredComponents(QuarvoFirmwareDevice& device, IWiredDeviceQueries& queries, const FirmwareTable& table)
{
    const UsbDriver* usb = device.GetUsbDriver();
    WiredDeviceReport report;
    if (!usb || !ReadWiredReport(*usb, queries, report))
        return false;
    DetectedComponents detected;
    if (!AddProductComponents(*usb, report, queries, table, detected))
        return false;
    detected.wireless = usb->GetConnectionType() == kUsbWirelessConnection;
    detected.ApplyTo(device);
    return true;
}
