#pragma once

#include <QtCore/QString>

#include "updates/jam/JamPlayer.h"

class QuadrinDriver;
class QuarvoBLEDriver;
class QuarvoFirmwareDevice;

// What the update flows give the player: where the JTAG pins are and whom
// to tell the progress.
struct CJamCommon {
    // The progress target; not owned, may be null.
    QuarvoFirmwareDevice* device = nullptr;
    // The driver that carries the JTAG pins, the wired link's before the
    // BLE driver's; not owned.
    QuadrinDriver* wiredDriver = nullptr;
    QuarvoBLEDriver* bleDriver = nullptr;
    // Shift calls so far, and those one pass is expected to make.
    int count = 0;
    int total = 0;
    int lastPercent = 0;
    // False once a JTAG transfer failed or no link was there.
    bool ok = true;
};

// The player that drives the programmable logic's JTAG pins over the
// wired link or the BLE driver and reports the progress of a pass by its shift calls.
class CJam final : public CJAM, public CJamCommon {
public:
    // Shift calls one programming or verify pass makes.
    static constexpr int kShiftsPerPass = 820;

    CJam() = default;
    explicit CJam(JamInterpreter& interpreter) : CJAM(interpreter) {}

    int JtagIo(int tms, int tdi) override;
    int JtagShift(int count, const quint8* tms, const quint8* tdi, quint8* tdo) override;

    // Runs the player on the .jam file with the action ("PROGRAM",
    // "VERIFY"); true when it returned 0 and every transfer went through.
    bool RunPass(const QString& action, const QString& path);
};
