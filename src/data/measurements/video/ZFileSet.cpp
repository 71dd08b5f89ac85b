#include "data/measurements/video/ZFileSet.h"

#include "core/files/ApplicationFolders.h"
#include "core/files/StagingFileResolver.h"
#include "data/measurements/video/IVideoFileDataSource.h"
#include "hardware/api/IVideoMeasurement.h"
#include "hardware/api/IVideoSensor.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

const ZVideoSetBase::XmlNames kXmlNames{QStringLiteral("FileSetID"), QStringLiteral("FileSetDataGroupNumber"),
                                         QStringLiteral("FileSetReadOnly"), QStringLiteral("FileSetSyncOffset"),
                                         "Suspicious Sync offset in ZFileSet::Save!!!"};
const QString kFileNameAttribute = QStringLiteral("FileName");

// A camera's name may hold separators: only the part after the last one
// names the file.
QString FilePart(const QString& name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.section(QLatin1Char('/'), -1);
}

QString BaseFileName(const ZData::IVideoFileDataSource* owner, const QUuid& id)
{
    const Drosk::IVideoSensor* sensor = owner != nullptr ? owner->GetVideoSensor() : nullptr;
    if (sensor == nullptr)
        return QStringLiteral("TempFname");
    const Drosk::IVideoMeasurement* measurement = owner->GetVideoMeasurement();
    const QUuid measurementId = measurement != nullptr ? measurement->GetUuid() : QUuid();
    return FilePart(sensor->GetName() + QStringLiteral("_mID_") + measurementId.toString() + QStringLiteral("_rID_") +
                    id.toString());
}

}  // namespace

ZFileSet::ZFileSet(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType, bool readOnly,
                   ZData::IVideoFileDataSource* owner)
    : ZVideoSetBase(id, dataGroupNumber, dataGroupType, readOnly, owner)
{
    TakeFileName(GetExperimentStagingSubfolder(StagingSubfolderKind::Videos).absoluteFilePath(
        BaseFileName(owner, id)));
}

ZFileSet::~ZFileSet()
{
    if (RemovesFilesOnDestruction())
        RemoveFile();
}

void ZFileSet::TakeFileName(const QString& absolutePath)
{
    m_fileName = absolutePath;
    m_relativeFileName = BuildStagingFilePath(StagingSubfolderKind::Videos, QFileInfo(absolutePath).fileName());
}

bool ZFileSet::SetFileName(const QString& path)
{
    if (!StagingFileResolver::CheckAbsolutePath(StagingSubfolderKind::Videos, path).IsAccepted()) {
        qDebug() << "Error: Attempt to set ZFileSet File Name outside of Experiment Staging Area!";
        return false;
    }
    if (path != m_fileName)
        TakeFileName(path);
    return true;
}

void ZFileSet::RemoveFile() const
{
    if (m_fileName.isEmpty())
        return;
    // Checked again at removal: a link may have taken the file's place since.
    const StagingFileResolver::Resolution resolution =
        StagingFileResolver::CheckAbsolutePath(StagingSubfolderKind::Videos, m_fileName);
    if (!resolution.IsAccepted()) {
        qWarning().nospace() << "ZFileSet::RemoveFile: kept " << m_fileName << ": " << resolution.refusal;
        return;
    }
    // A camera that never captured left no file behind.
    if (QFileInfo::exists(resolution.path) && !QFile::remove(resolution.path))
        qDebug().noquote() << QStringLiteral("Failed deleting file %1 during destruction of ZFilesSet").arg(m_fileName);
}

void ZFileSet::SaveToXml(QDomElement& element) const
{
    SaveCommonAttributes(element, kXmlNames);
    element.setAttribute(kFileNameAttribute, m_relativeFileName);
    SaveSymbol(element);
}

bool ZFileSet::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    LoadCommonAttributes(element, kXmlNames);
    const QString path = StagingFileResolver::Resolve(StagingSubfolderKind::Videos, element.attribute(kFileNameAttribute));
    if (path.isEmpty()) {
        m_fileName.clear();
        m_relativeFileName.clear();
    } else {
        TakeFileName(path);
    }
    LoadSymbol(element);
    return true;
}
