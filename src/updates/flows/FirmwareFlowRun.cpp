#include "updates/flows/FirmwareFlowRun.h"

#include <QtCore/QDebug>

#include "core/events/ZDelegate.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "core/firmware/FirmwareImage.h"
#include "updates/jam/CJam.h"
#include "updates/jam/UnbuiltJamInterpreter.h"
#include "updates/programmer/FirmwarePause.h"
#include "updates/programmer/QuadrinProgrammer.h"
#include "updates/table/FirmwareTable.h"

namespace {

constexpr int kFlowBootLoaderMode = 0;

}  // namespace

FirmwareFlowRun::FirmwareFlowRun(QuarvoFirmwareDevice& device, const FirmwareFlowServices& services)
    : m_device(device), m_services(services), m_pause(services.pause ? *services.pause : FirmwarePause::Real())
{
}

FirmwareFlowRun::~FirmwareFlowRun() = default;

QuarvoFirmwareManager* FirmwareFlowRun::Manager() const
{
    return m_device.GetManager();
}

QuadrinDriver& FirmwareFlowRun::Link()
{
    if (!m_link) {
        m_link = std::make_unique<QuadrinDriver>(m_device.GetUsbDriver());
        FirmwarePause& pause = m_pause;
        m_link->SetWaiter([&pause](int milliseconds) { pause.Pause(milliseconds); });
    }
    return *m_link;
}

QuadrinProgrammer& FirmwareFlowRun::Programmer()
{
    if (!m_programmer) {
        m_programmer = std::make_unique<QuadrinProgrammer>(m_pause);
        m_programmer->SetLink(&Link());
        m_programmer->Progress.AddHandler(ZOneArgDelegate<QuarvoFirmwareDevice, QuarvoFirmwareDevice, int>(
            &m_device, &QuarvoFirmwareDevice::ReportProgress));
    }
    return *m_programmer;
}

int FirmwareFlowRun::ComponentCount() const
{
    return m_device.Components().size();
}

FirmwareComponent FirmwareFlowRun::Component(int k) const
{
    const QVector<FirmwareComponent> components = m_device.Components();
    return k >= 0 && k < components.size() ? components[k] : FirmwareComponent{};
}

bool FirmwareFlowRun::IsNeeded(int k) const
{
    return m_device.IsForced() || (k < ComponentCount() && Component(k).IsOutdated());
}

void FirmwareFlowRun::MarkComponent(int k)
{
    MarkType(Component(k).type);
}

void FirmwareFlowRun::MarkType(int type)
{
    m_device.SetCurrentComponent(type);
}

QString FirmwareFlowRun::PathOf(const QString& file) const
{
    const QString folder = m_services.firmwareFolder.isEmpty() ? ZHWResourceInfo::Instance().GetFirmwareFolder()
                                                               : m_services.firmwareFolder;
    return folder + file;
}

QString FirmwareFlowRun::FileOfType(int type)
{
    const FirmwareTableRow* row = FirmwareTable::Instance().Find(quint32(type));
    return row && row->file ? QString::fromLatin1(row->file) : QString();
}

bool FirmwareFlowRun::LoadImage(const QString& path, quint32 base, quint32 size, quint8 fill)
{
    FirmwareImage image;
    if (!image.Load(path, base, size, fill))
        return false;
    Programmer().SetImage(image);
    return true;
}

bool FirmwareFlowRun::LoadRawImage(const QString& path)
{
    FirmwareImage image;
    if (!image.LoadRaw(path))
        return false;
    Programmer().SetImage(image);
    return true;
}

void FirmwareFlowRun::SetRange(int start, int end)
{
    m_device.SetProgressRange(start, end);
}

void FirmwareFlowRun::Report(int percent)
{
    m_device.ReportProgress(percent);
}

void FirmwareFlowRun::Pause(int milliseconds)
{
    m_pause.Pause(milliseconds);
}

bool FirmwareFlowRun::Finish(bool failed)
{
    m_device.FinishUpdate(failed);
    return true;
}

bool FirmwareFlowRun::Fail(const QString& message)
{
    Log(message);
    return Finish(true);
}

void FirmwareFlowRun::Log(const QString& message)
{
    qDebug().noquote() << message;
}

QString FirmwareFlowRun::FindFailure(const QString& file)
{
    return QStringLiteral("Failed to find firmware ") + file;
}

QString FirmwareFlowRun::WriteFailure(const QString& file)
{
    return QStringLiteral("Failed to write firmware ") + file + QStringLiteral("to device");
}

bool FirmwareFlowRun::WriteUniqueId()
{
    if (m_device.WriteUniqueId())
        return true;
    Log(QStringLiteral("Failed to write unique ID to ") + m_device.GetKindName());
    return false;
}

bool FirmwareFlowRun::RestartInBootLoader()
{
    if (!WriteUniqueId())
        return Finish(true);
    Link().SetDeviceMode(kFlowBootLoaderMode);
    return false;
}

JamInterpreter& FirmwareFlowRun::Interpreter() const
{
    return m_services.jamInterpreter ? *m_services.jamInterpreter : UnbuiltJamInterpreter::Instance();
}

bool FirmwareFlowRun::CanProgramLogic() const
{
    const QString reason = Interpreter().Unavailability();
    if (reason.isEmpty())
        return true;
    Log(QStringLiteral("FirmwareFlowRun::CanProgramLogic: ") + reason);
    return false;
}

bool FirmwareFlowRun::ProgramLogic(const QString& path, int start, int middle, int end, const QString& programFailure,
                                   const QString& verifyFailure)
{
    auto player = std::make_unique<CJam>(Interpreter());
    player->device = &m_device;
    player->wiredDriver = &Link();
    SetRange(start, middle);
    if (!player->RunPass(QStringLiteral("PROGRAM"), path)) {
        Log(programFailure);
        return false;
    }
    SetRange(middle, end);
    if (!player->RunPass(QStringLiteral("VERIFY"), path)) {
        Log(verifyFailure);
        return false;
    }
    return true;
}
