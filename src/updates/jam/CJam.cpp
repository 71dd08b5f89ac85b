#include "updates/jam/CJam.h"

#include <QtCore/QFile>

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "updates/QuarvoFirmwareDevice.h"

int CJam::JtagIo(int tms, int tdi)
{
    if (!ok)
        return 0;
    bool tdo = false;
    if (wiredDriver)
        ok = wiredDriver->SetJtagControl(tms != 0, tdi != 0, &tdo);
    else if (bleDriver)
        ok = bleDriver->JtagIo(tms != 0, tdi != 0, tdo);
    else
        ok = false;
    return ok && tdo ? 1 : 0;
}

int CJam::JtagShift(int bitCount, const quint8* tms, const quint8* tdi, quint8* tdo)
{
    if (!ok)
        return 0;
    if (wiredDriver)
        ok = wiredDriver->ShiftJtagBits(bitCount, tms, tdi, tdo);
    else if (bleDriver)
        ok = bleDriver->JtagShift(bitCount, tms, tdi, tdo);
    else {
        ok = false;
        return 0;
    }
    if (count == 0)
        lastPercent = 0;
    ++count;
    const int percent = total > 0 ? count * 100 / total : 0;
    if (lastPercent + 1 < percent) {
        if (device)
            device->ReportProgress(percent);
        lastPercent = percent;
    }
    return 0;
}

bool CJam::RunPass(const QString& action, const QString& path)
{
    total = kShiftsPerPass;
    count = 0;
    const QByteArray actionArgument = "-a" + action.toUtf8();
    const QByteArray pathArgument = QFile::encodeName(path);
    const char* const arguments[] = {"exe", actionArgument.constData(), pathArgument.constData()};
    return RunJamPlayer(*this, 3, arguments) == 0 && ok;
}
