/*
 * Keeps the melting-point module's pictures in a video snapshot column of the experiment.
 * SetCamera creates or renames the column and remembers its id in m_videoMeasEUID, which
 * CaptureImage needs in order to record anything. A capture is first written to the staging area's
 * images folder, then entered under its file name and the experiment time in the current run's
 * snapshot set, which is made when the run has none.
 */
#include "app/engine/meltingpoint/MeltingpointModuleHandler.h"

#include "app/bridge/files/FileAdapter.h"
#include "app/engine/handler/HandlerParams.h"
#include "core/files/ApplicationFolders.h"
#include "core/support/ImageFormat.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/measurements/video/IVideoSnapshotDataSource.h"
#include "data/measurements/video/ZVideoSnapshotSet.h"
#include "data/repository/IRepository.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZPhysicalQuantity.h"
#include "experiment/ZExperimentControl.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cmath>

namespace {

constexpr int kPngDataUrl = 0;
constexpr int kJpegDataUrl = 1;
constexpr qint32 kRunDataGroupType = 1;

// Null for a null id, for an id the repository does not know, and for a source of another type.
// The type is tested first, and the dynamic_cast then confirms that the object really offers the
// video interface.
ZData::IVideoDataSource* VideoSourceOf(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* source = repository != nullptr && !euid.isNull() ? repository->GetDataSource(euid) : nullptr;
    if (source == nullptr)
        return nullptr;
    const auto type = static_cast<quint32>(source->GetDataSourceType());
    if (type != ZDataSourceType::Video && type != ZDataSourceType::VideoSnapshot)
        return nullptr;
    return dynamic_cast<ZData::IVideoDataSource*>(source);
}

// Both the group type and the number must match, since a number alone could also belong to a set
// of another group type. The first match wins; null means that the run has no set yet.
ZData::IDataInfo* RunSnapshotSet(ZData::IVideoDataSource& source, int runNumber)
{
    QList<ZData::IDataInfo*> sets;
    source.GetAllDataSets(sets);
    for (ZData::IDataInfo* set : sets) {
        if (set != nullptr && set->GetDataGroupType() == kRunDataGroupType && set->GetDataGroupNumber() == runNumber)
            return set;
    }
    return nullptr;
}

// The picture's format by its data URL: a PNG reads as one, anything else
// as a JPEG, so that neither payload is cut by the other's prefix length.
int DataUrlFormatOf(const std::string& dataUrl)
{
    return dataUrl.rfind("data:image/png", 0) == 0 ? kPngDataUrl : kJpegDataUrl;
}

// Writes the picture of the data URL into the staging area's images folder,
// where the snapshot set looks for its pictures, named after the type its
// bytes show; bytes of neither known type keep the ".jpeg" name the page's
// captures have always had, so what the page sent is kept and recorded. The
// file name, or empty when nothing was written.
QString StoreCapturedPicture(const std::string& dataUrl)
{
    const QDir images = GetExperimentStagingSubfolder(StagingSubfolderKind::Images);
    // A fresh UUID in the name keeps captures from overwriting one another.
    const QString stem = QStringLiteral("Capture Image%1").arg(QUuid::createUuid().toString(QUuid::WithBraces));
    // Written without an extension at first, because the right one is known only once the decoded
    // bytes can be read back.
    const QString written = images.filePath(stem);
    if (!FileAdapter::saveScreenshotToDisk(DataUrlFormatOf(dataUrl), dataUrl, written.toStdString()))
        return QString();
    QFile file(written);
    // Eight bytes are enough: a PNG signature is exactly eight long and a JPEG is recognised by
    // fewer. A file that cannot be opened is treated like one of unknown format.
    const ImageFormat format = file.open(QIODevice::ReadOnly) ? ImageFormatOfBytes(file.read(8)) : ImageFormat::Unknown;
    // Closed before the rename, because some platforms refuse to rename an open file.
    file.close();
    if (format == ImageFormat::Unknown)
        qWarning("MeltingpointModuleHandler::CaptureImage: %s is neither a PNG nor a JPEG picture, kept as sent",
                 qUtf8Printable(stem));
    const QString fileName =
        stem + QLatin1Char('.') + ImageFileExtension(format == ImageFormat::Unknown ? ImageFormat::Jpeg : format);
    // QFile::rename does not replace an existing file. On failure the file without an extension is
    // removed, so no picture is left behind that no snapshot refers to.
    if (!QFile::rename(written, images.filePath(fileName))) {
        qWarning("MeltingpointModuleHandler::CaptureImage: %s could not be named %s", qUtf8Printable(stem),
                 qUtf8Printable(fileName));
        QFile::remove(written);
        return QString();
    }
    return fileName;
}

}  // namespace

JsonValue MeltingpointModuleHandler::SetCamera(const QString& cameraName)
{
    // Only a null id creates a column. If creation fails the id stays null, the reply says so, and
    // the next call tries again. An existing column is renamed only when the name differs, and an
    // id whose source cannot be found is kept as it is.
    if (m_videoMeasEUID.isNull()) {
        ZData::IRepository* repository = ZData::IRepository::Instance();
        ZData::IVideoDataSource* created =
            repository != nullptr ? repository->CreateVideoSnapshotDataSource(cameraName, true) : nullptr;
        if (created != nullptr)
            m_videoMeasEUID = created->GetEUID();
    } else if (ZData::IVideoDataSource* source = VideoSourceOf(m_videoMeasEUID);
               source != nullptr && source->GetLongName() != cameraName) {
        source->SetLongName(cameraName);
    }
    return JsonObject{{"videoMeasEUID", HandlerParams::EuidText(m_videoMeasEUID)}};
}

void MeltingpointModuleHandler::CaptureImage(const std::string& encodedImage)
{
    // The picture is stored before its column is looked up, so one that cannot be recorded still
    // stays in the images folder.
    const QString fileName = StoreCapturedPicture(encodedImage);
    if (fileName.isEmpty())
        return;
    ZData::IVideoDataSource* source = VideoSourceOf(m_videoMeasEUID);
    ZData::IVideoSnapshotDataSource* snapshots = source != nullptr ? source->GetVideoSnapshotDataSource() : nullptr;
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (snapshots == nullptr || control == nullptr) {
        qWarning("MeltingpointModuleHandler::CaptureImage: no picture column to record %s in",
                 qUtf8Printable(fileName));
        return;
    }
    const ZNumberedObjectID runId = control->GetCurrentRunId();
    const int runNumber = runId.GetNumber();
    ZData::IDataInfo* set = RunSnapshotSet(*snapshots, runNumber);
    if (set == nullptr) {
        snapshots->CreateSnapshotSet(control->GetRunIdentifier(runId), runNumber);
        // The set is looked up again after its creation, so a new set and an existing one take the
        // same path from here on.
        set = RunSnapshotSet(*snapshots, runNumber);
    }
    // dynamic_cast passes a null through, so the one check below covers both a set that could not
    // be made and a set of another class.
    auto* pictures = dynamic_cast<ZVideoSnapshotSet*>(set);
    if (pictures == nullptr) {
        qWarning("MeltingpointModuleHandler::CaptureImage: run %d has no snapshot set", runNumber);
        return;
    }
    const ZPhysicalQuantity time = control->GetExperimentTime();
    // Without an experiment time the snapshot is still recorded, with NaN in place of the time.
    pictures->AddSnapshot(time.IsPresent() ? time.ToDouble() : std::nan(""), fileName);
}
