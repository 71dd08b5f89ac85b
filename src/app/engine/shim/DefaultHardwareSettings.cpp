/*
 * Locates the default hardware settings file, parses it and passes its root element to the
 * hardware manager. Each check comes before LoadSettings, the only step that touches the hardware.
 */
#include "app/engine/shim/DefaultHardwareSettings.h"

#include "core/support/XmlDocumentLoader.h"
#include "hardware/api/IDrosk.h"
#include "platform/folders/StandardFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

QString DefaultHardwareSettings::FilePath()
{
    // Built from the installation folder, so the current working directory does not matter.
    return QDir(Platform::InstallationFolder())
        .absoluteFilePath(QStringLiteral("Assets/BundleResources/Sensors/DefaultHardwareSettings.xml"));
}

bool DefaultHardwareSettings::Restore(Drosk::IDrosk& hardware, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("DefaultHardwareSettings::Restore: %s not found, starting without sensors", qUtf8Printable(path));
        return false;
    }
    QDomDocument document;
    if (!XmlDocumentLoader::Load(document, file.readAll(), path))
        return false;
    const QDomElement settings = document.documentElement();
    if (settings.tagName() != QLatin1String("Hardware")) {
        qWarning("DefaultHardwareSettings::Restore: %s holds no Hardware element", qUtf8Printable(path));
        return false;
    }
    hardware.LoadSettings(settings);
    // True means the element was handed over; LoadSettings reports nothing back here.
    return true;
}
