// The params of a "ViewModelRequest" from outside, read as JSON, to a
// snapshot viewer over a picture column whose run 1 holds a JPEG, a PNG and
// a picture whose file is gone, and whose run 2 holds none. "connected"
// stands for the column's id. The request must end in one reply or one
// request error and leave the viewer whole: reading the last picture
// afterwards lands on the followed run's last one, with its image when it
// has a file.
#include "app/viewmodels/video/VideoSnapshotViewModel.h"
#include "core/files/ApplicationFolders.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/measurements/video/IVideoSnapshotDataSource.h"
#include "data/measurements/video/ZVideoSnapshotSet.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/repository/ZDataRepository.h"
#include "fuzz/app/ViewModelFuzzSupport.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using ViewModelFuzzSupport::AskViewModel;
using ViewModelFuzzSupport::Member;

// The pictures of run 1, in time order; the last one has no file.
const char* const kPictures[] = {"first.jpeg", "second.png", "gone.jpeg"};

void WritePicture(const QString& name, const char* format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(GetExperimentStagingSubfolder(StagingSubfolderKind::Images).filePath(name), format);
}

// The picture column with its two runs, made once for the whole run.
ZData::IVideoDataSource* PictureColumn()
{
    static ZData::IVideoDataSource* const column = [] {
        ZDataRepository::Create();
        ZData::IRepository& repository = *ZData::IRepository::Instance();
        ZData::IVideoDataSource* pictures = repository.CreateVideoSnapshotDataSource(QStringLiteral("Camera"), true);
        if (pictures == nullptr)
            std::abort();
        for (int run = 1; run <= 2; ++run) {
            repository.GetRunControl()->StartManualSampling(1, run, QStringLiteral("Run %1").arg(run), 2);
            repository.GetRunControl()->StopManualSampling();
            const QUuid runId = ZData::IRepository::GetDataParameterManager()->GetRunIDForRunNumber(run);
            pictures->GetVideoSnapshotDataSource()->CreateSnapshotSet(runId, run);
        }
        WritePicture(QString::fromLatin1(kPictures[0]), "JPG");
        WritePicture(QString::fromLatin1(kPictures[1]), "PNG");
        auto* set = dynamic_cast<ZVideoSnapshotSet*>(pictures->FindDataSetByGroup(1, 1));
        if (set == nullptr)
            std::abort();
        double time = 0.5;
        for (const char* name : kPictures)
            set->AddSnapshot(time += 1.0, QString::fromLatin1(name));
        return pictures;
    }();
    return column;
}

void PutColumnId(JsonObject& params, const ZData::IVideoDataSource& column)
{
    const auto entry = params.find("MeasurementEUID");
    if (entry != params.end() && entry->second == JsonValue("connected"))
        entry->second = column.GetEUID().toString(QUuid::WithBraces).toStdString();
}

// After any request: the last picture of the followed run, read through the
// viewer, is the run's last one; run 1's has no file, so no image.
void CheckViewerWhole(VideoSnapshotViewModel& viewer)
{
    const std::optional<JsonValue> last = AskViewModel(viewer, {{"Function", 6}});
    if (!last || !Member(*last, "hasSnapshot").IsBool())
        std::abort();
    if (!Member(*last, "hasSnapshot").AsBool())
        return;
    const JsonValue count = Member(*last, "Count");
    const JsonValue index = Member(*last, "Index");
    if (!count.IsNumber() || !index.IsNumber() || index.AsNumber() != count.AsNumber() - 1 ||
        Member(*last, "isLast") != JsonValue(true))
        std::abort();
    if (viewer.GetRunNumber() == 1 && Member(Member(*last, "Snapshot"), "Base64EncodedImage").IsString())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    ZData::IVideoDataSource* column = PictureColumn();
    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) != JsonReadError::None ||
        !params.IsObject())
        return 0;
    PutColumnId(params.AsObject(), *column);
    VideoSnapshotViewModel viewer(QUuid::createUuid());
    const std::string columnId = column->GetEUID().toString(QUuid::WithBraces).toStdString();
    AskViewModel(viewer, {{"Function", 2}, {"MeasurementEUID", columnId}, {"RunNumber", 1}});
    AskViewModel(viewer, params.AsObject());
    CheckViewerWhole(viewer);
    return 0;
}
