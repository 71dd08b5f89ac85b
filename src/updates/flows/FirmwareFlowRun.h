#pragma once

#include <QtCore/QString>

#include <memory>

#include "updates/IFirmwareQueries.h"
#include "updates/flows/FirmwareFlowServices.h"

class FirmwarePause;
class JamInterpreter;
class QuadrinDriver;
class QuadrinProgrammer;
class QuarvoFirmwareDevice;
class QuarvoFirmwareManager;

// One visit of a device's update flow: the device, the wired link's driver
// on its USB driver and a programmer whose progress goes to the device,
// both made when first asked for and released when the visit ends, and the
// steps every flow shares (paths, image loads, finishing, the switch into
// the boot loader). Operations named for a flow's result answer what the
// flow returns: true when the device is done for now.
class FirmwareFlowRun {
public:
    // Where an image file's bytes go (FirmwareImage::Load).
    struct ImageWindow {
        quint32 base;
        quint32 size;
        quint8 fill;
    };

    FirmwareFlowRun(QuarvoFirmwareDevice& device, const FirmwareFlowServices& services);
    ~FirmwareFlowRun();
    FirmwareFlowRun(const FirmwareFlowRun&) = delete;
    FirmwareFlowRun& operator=(const FirmwareFlowRun&) = delete;

    QuarvoFirmwareDevice& Device() { return m_device; }
    const QuarvoFirmwareDevice& Device() const { return m_device; }
    // Null for a device without manager.
    QuarvoFirmwareManager* Manager() const;
    const FirmwareFlowServices& Services() const { return m_services; }
    FirmwarePause& Pauses() const { return m_pause; }
    QuadrinDriver& Link();
    QuadrinProgrammer& Programmer();

    // ---- Components ----
    int ComponentCount() const;
    // Component k as the device's list holds it now; empty when it has none.
    FirmwareComponent Component(int k) const;
    // It exists and is outdated, or the device is forced.
    bool IsNeeded(int k) const;
    // The component or firmware type being written.
    void MarkComponent(int k);
    void MarkType(int type);

    // ---- Files ----
    QString PathOf(const QString& file) const;
    // The firmware table's file of that type.
    static QString FileOfType(int type);
    QString PathOfType(int type) const { return PathOf(FileOfType(type)); }
    // Loads the file into the window and gives it to the programmer.
    bool LoadImage(const QString& path, quint32 base, quint32 size, quint8 fill);
    bool LoadImage(const QString& path, const ImageWindow& window)
    {
        return LoadImage(path, window.base, window.size, window.fill);
    }
    // Component k's file in the window.
    bool LoadComponent(int k, const ImageWindow& window) { return LoadImage(PathOf(Component(k).file), window); }
    bool LoadRawImage(const QString& path);

    // ---- Progress and the end ----
    void SetRange(int start, int end);
    void Report(int percent);
    void Pause(int milliseconds);
    // Ends the update (failed or not); true.
    bool Finish(bool failed);
    // Logs the message and ends the update failed; true.
    bool Fail(const QString& message);
    static void Log(const QString& message);
    // "Failed to find firmware " + file.
    static QString FindFailure(const QString& file);
    // "Failed to write firmware " + file + "to device", with no blank
    // before "to" as the devices' tools logged it.
    static QString WriteFailure(const QString& file);

    // ---- Boot loaders ----
    // A new unique ID into the device, then device mode 0, so the device
    // restarts in its boot loader and is known on its return: false, the
    // flow waits. True when the ID could not be written (the update failed).
    bool RestartInBootLoader();
    // The unique ID write of a visit's start; logs and answers false when it
    // failed.
    bool WriteUniqueId();
    // Whether the programmable logic can be written at all; logs why not.
    // A flow asks before it touches the device for the logic's sake.
    bool CanProgramLogic() const;
    // Runs the .jam file's PROGRAM pass in [start, middle] and its VERIFY
    // pass in [middle, end]; false with the failing pass logged.
    bool ProgramLogic(const QString& path, int start, int middle, int end, const QString& programFailure,
                      const QString& verifyFailure);

private:
    JamInterpreter& Interpreter() const;

    QuarvoFirmwareDevice& m_device;
    const FirmwareFlowServices& m_services;
    FirmwarePause& m_pause;
    std::unique_ptr<QuadrinDriver> m_link;
    std::unique_ptr<QuadrinProgrammer> m_programmer;
};
