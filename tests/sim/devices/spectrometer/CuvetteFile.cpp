#include "sim/devices/spectrometer/CuvetteFile.h"

#include "platform/folders/StandardFolders.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <cmath>

namespace SimulatedDevices {

QString CuvetteFile::Path()
{
    return Platform::CommonAppDataFolder() + QStringLiteral("/sim-cuvette");
}

bool CuvetteFile::Write(double absorbance, QString& error)
{
    const QString path = Path();
    QSaveFile file(path);
    const QByteArray text = QByteArray::number(absorbance, 'g', 17);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

double CuvetteFile::Read()
{
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly))
        return 0.0;
    bool ok = false;
    const double absorbance = file.read(64).trimmed().toDouble(&ok);
    return ok && std::isfinite(absorbance) ? absorbance : 0.0;
}

}  // namespace SimulatedDevices
