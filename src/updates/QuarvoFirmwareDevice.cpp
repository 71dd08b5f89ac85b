/*
 * Decides whether one device is updated and through which flow, and keeps the record of that
 * update. The probe reads the components and the firmware table completes them; Update then weighs
 * versions, flags and state, asks for consent through the manager's request event where the state
 * calls for it, and hands the device to a flow. Progress and the end of the update go out through
 * the manager's status event. Texts and components are copied under one mutex, so no caller works
 * on the shared data itself.
 */
#include "updates/QuarvoFirmwareDevice.h"

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "updates/FirmwareFlowChoice.h"
#include "updates/FirmwareUpgradeEventArgs.h"
#include "updates/FirmwareVersionText.h"
#include "updates/IFirmwareDeviceProbe.h"
#include "updates/detection/UsbIdentities.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/table/FirmwareTable.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace {

constexpr quint32 kCabletKey = 2;

// The high 16 bits are the major part, the low 16 the minor: 0x00020005 gives 2 and 5. Parts three
// and four keep their values.
void SetMajorMinor(FirmwareVersion& version, quint32 packed)
{
    version[0] = static_cast<int>(packed >> 16);
    version[1] = static_cast<int>(packed & 0xFFFF);
}

bool IsUpdateRunningState(int state)
{
    return state == FirmwareDeviceAwaitingConsent || state == FirmwareDeviceAwaitingReturn
           || state == FirmwareDeviceUpdateDue;
}

}  // namespace

QuarvoFirmwareDevice::QuarvoFirmwareDevice(QuarvoFirmwareManager* manager, int id) : m_manager(manager), m_id(id) {}

void QuarvoFirmwareDevice::SetUsbDriver(UsbDriver* usb)
{
    m_usb = usb;
    // A null driver leaves the type id as it was, so status events still carry a type while the
    // device is away.
    if (usb)
        m_typeId = static_cast<quint32>(usb->GetProductId());
}

void QuarvoFirmwareDevice::SetBleDriver(QuarvoBLEDriver* ble)
{
    m_ble = ble;
    if (!ble)
        return;
    // With both drivers set, the later call decides the type id. Update does not rely on it and
    // takes its key from the USB driver first.
    m_typeId = static_cast<quint32>(ble->GetDeviceTypeId());
    const QString name = GetBleName();
    SetName(name);
    SetDisplayName(name);
}

QString QuarvoFirmwareDevice::GetBleName() const
{
    const QuarvoBLEDriver* ble = m_ble;
    if (!ble)
        return {};
    if (!ble->GetDeviceName().isEmpty())
        return ble->GetDeviceName();
    const IBLEDevice* connected = ble->GetDevice();
    return connected && connected->connected ? connected->name : QString();
}

bool QuarvoFirmwareDevice::DetectBootMode()
{
    IFirmwareDeviceProbe* probe = m_manager ? m_manager->GetProbe() : nullptr;
    return m_usb && probe && probe->DetectBootMode(*this);
}

bool QuarvoFirmwareDevice::ReadFirmwareInfo()
{
    if (!m_usb && !m_ble)
        return false;
    IFirmwareDeviceProbe* probe = m_manager ? m_manager->GetProbe() : nullptr;
    if (!probe) {
        qDebug().noquote() << QStringLiteral("QuarvoFirmwareDevice::ReadFirmwareInfo: no way to ask the device");
        return false;
    }
    // The order matters: the probe rebuilds the list without the table's columns, so they are
    // filled in again after each successful read.
    return probe->ReadFirmwareInfo(*this) && ApplyFirmwareTable();
}

bool QuarvoFirmwareDevice::WriteUniqueId()
{
    IFirmwareDeviceProbe* probe = m_manager ? m_manager->GetProbe() : nullptr;
    return m_usb && probe && probe->WriteUniqueId(*this);
}

bool QuarvoFirmwareDevice::ApplyFirmwareTable()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    for (FirmwareComponent& component : m_components) {
        const FirmwareTableRow* row = FirmwareTable::Instance().Find(static_cast<quint32>(component.type));
        if (!row) {
            qDebug().noquote()
                << QStringLiteral("Could not find firmware info for firmware type %1").arg(component.type);
            continue;
        }
        component.file = QString::fromLatin1(row->file);
        component.label = QString::fromUtf8(row->label);
        SetMajorMinor(component.latest, row->latest);
        SetMajorMinor(component.optionalLow, row->optionalLow);
        SetMajorMinor(component.optionalHigh, row->optionalHigh);
    }
    return true;
}

void QuarvoFirmwareDevice::SetCurrentComponent(int type)
{
    m_currentType = static_cast<quint32>(type);
    const FirmwareTableRow* row = FirmwareTable::Instance().Find(static_cast<quint32>(type));
    WriteText(m_currentLabel, row ? QString::fromUtf8(row->label) : QString());
}

QString QuarvoFirmwareDevice::GetVersionText() const
{
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    const auto translate = [&resources](const QString& key) { return resources.TranslateInterfaceString(key); };
    return FormatFirmwareVersionText(Components(), m_bootMode, translate);
}

bool QuarvoFirmwareDevice::GetVersionText(QString& text)
{
    text = GetVersionText();
    return true;
}

bool QuarvoFirmwareDevice::IsUpdateNeeded(const QVector<FirmwareComponent>& components) const
{
    // Forcing counts even for an empty list, boot mode only with at least one component.
    if (m_forced || (!components.isEmpty() && m_bootMode))
        return true;
    // One outdated component outside its optional range is enough. With latest 1.5 and an optional
    // range of 1.2 to 1.4, an installed 1.3 may stay, while 1.1 makes the update needed.
    return std::any_of(components.begin(), components.end(), [](const FirmwareComponent& component) {
        return component.IsOutdated() && !component.IsOptionalUpdate();
    });
}

bool QuarvoFirmwareDevice::Update()
{
    const QVector<FirmwareComponent> components = Components();
    // The test for an empty list also guards the use of components[0] further down.
    if ((!m_usb && !m_ble) || components.isEmpty())
        return true;
    const bool needed = IsUpdateNeeded(components);
    UsbDriver* usb = m_usb;
    const quint32 key = usb ? static_cast<quint32>(usb->GetProductId())
                            : static_cast<quint32>(m_ble.load()->GetDeviceTypeId());
    const bool suspended = m_manager && m_manager->AreUpdatesSuspended();
    // A forced update passes all three barriers: suspension, an earlier refusal and versions that
    // need no update. Without force, one of them is enough to end here.
    if (!m_forced && (suspended || m_state == FirmwareDeviceDeclined || !needed))
        return true;
    // A first-generation Cablet whose logic is current updates without asking.
    const bool consentSkipped = key == kCabletKey && components[0].current[0] == 1 && !m_forced
                                && (components.size() == 1 || !components[1].IsOutdated());
    // Only state 1 leads to the question. A device taken back from its boot loader is in state 3
    // and goes on without being asked about again.
    if (m_state != FirmwareDeviceAwaitingConsent || consentSkipped)
        RaiseStatus(m_progress, false, false);
    else if (!AskConsent(key))
        return true;
    return RunFlow(key);
}

bool QuarvoFirmwareDevice::AskConsent(quint32 key)
{
    QuarvoFirmwareUpgradeRequestEventArgs request;
    request.components = Components();
    request.wireless = m_wireless;
    request.bleName = GetBleName();
    request.typeId = key;
    request.mandatory = m_forced || m_bootMode;
    // The answer is read from the same object right after Raise, so a subscriber has to set it
    // during the call. Without a manager nobody can accept and the update counts as declined.
    if (m_manager)
        m_manager->RequestEvent.Raise(request);
    UsbDriver* usb = m_usb;
    // Consent alone is not enough: a USB driver must also be connected by cable. Mandatory updates
    // can be declined here too.
    if (!request.accepted || (usb && usb->GetConnectionType() != kUsbCableConnection)) {
        m_state = FirmwareDeviceDeclined;
        return false;
    }
    // Clears a drop request left from an earlier attempt, which would otherwise still show in
    // IsAbortRequested.
    m_abortRequested = false;
    RaiseStatus(0, false, false);
    return true;
}

bool QuarvoFirmwareDevice::RunFlow(quint32 key)
{
    const QVector<FirmwareComponent> components = Components();
    const FirmwareFlowChoice choice =
        ChooseFirmwareFlow(key, components[0].type, components[0].generation, m_ble.load() != nullptr);
    switch (choice.kind) {
    case FirmwareFlowChoice::NoFlow:
        return true;
    case FirmwareFlowChoice::InvalidVorrelLink:
        qDebug().noquote() << QStringLiteral("Failed due to invalid VorrelLink type");
        // Sets state 5 before returning true; the manager's step turns only states 1 and 3 into
        // finished, so the failure stands.
        FinishUpdate(true);
        return true;
    case FirmwareFlowChoice::RunFlow:
        break;
    }
    IFirmwareUpdateFlows* flows = m_manager ? m_manager->GetFlows() : nullptr;
    if (!flows) {
        qDebug().noquote() << QStringLiteral("QuarvoFirmwareDevice::Update: no update flow for %1").arg(GetKindName());
        FinishUpdate(true);
        return true;
    }
    return flows->Run(choice.flow, *this);
}

void QuarvoFirmwareDevice::SetProgressRange(int start, int end)
{
    m_progressStart = start;
    m_progressEnd = end;
}

void QuarvoFirmwareDevice::ReportProgress(int percent)
{
    // Maps the step's percent into its range, dropping fractions: 40 percent of the range 50 to
    // 100 gives 40 * 50 / 100 + 50 = 70.
    m_progress = percent * (m_progressEnd - m_progressStart) / 100 + m_progressStart;
    // The request is only recorded here, nothing is stopped; it stays set until the next consent.
    if (RaiseStatus(m_progress, false, false))
        m_abortRequested = true;
}

void QuarvoFirmwareDevice::FinishUpdate(bool failed)
{
    // A state outside 1 to 3, such as declined, is kept, but the final event below goes out all
    // the same.
    if (IsUpdateRunningState(m_state))
        m_state = failed ? FirmwareDeviceFailed : FirmwareDeviceFinished;
    RaiseStatus(100, true, failed);
}

bool QuarvoFirmwareDevice::RaiseStatus(int progress, bool finished, bool failed)
{
    if (!m_manager)
        return false;
    // The getters release the data mutex before Raise, so subscribers can read this record without
    // blocking on it.
    QuarvoFirmwareUpgradeStatusEventArgs status;
    status.deviceName = GetDisplayName();
    status.typeId = m_typeId;
    status.progress = progress;
    status.finished = finished;
    status.failed = failed;
    status.componentLabel = GetCurrentLabel();
    status.componentType = m_currentType;
    status.deviceId = m_id;
    m_manager->StatusEvent.Raise(status);
    return status.dropRequested;
}

QVector<FirmwareComponent> QuarvoFirmwareDevice::Components() const
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_components;
}

void QuarvoFirmwareDevice::SetComponents(const QVector<FirmwareComponent>& components)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_components = components;
}

FirmwareComponentList QuarvoFirmwareDevice::GetComponents() const
{
    return {Components(), m_wireless ? 1 : 0};
}

QString QuarvoFirmwareDevice::ReadText(const QString& text) const
{
    // The reference may name a member another thread writes; the copy returned is made before the
    // lock is released.
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return text;
}

void QuarvoFirmwareDevice::WriteText(QString& text, const QString& value)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    text = value;
}
