/*
 * Follows one run of pictures in a video column, answers reads about its pictures and tells the
 * page when the run changes or a picture arrives. Only the ids of the column and data set are
 * kept, and each use looks the objects up again, so a column or set that has gone shows up as
 * null. Connecting, run notices and the workbook set these ids, and the reads depend on them. The
 * current index is shared by steps, time searches and new pictures, with -1 standing for the last
 * picture until ReadSnapshot resolves it.
 */
#include "app/viewmodels/video/VideoSnapshotViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/events/ZDelegate.h"
#include "core/support/ColorValue.h"
#include "core/support/ImageFormat.h"
#include "core/files/StagingFileResolver.h"
#include "core/text/ZTimeFormatter.h"
#include "data/analysis/ZDataSummary.h"
#include "data/analysis/ZDataSummaryDefinition.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/measurements/video/IVideoSnapshotDataSource.h"
#include "data/measurements/video/ZVideoSnapshotSet.h"
#include "data/repository/IRepository.h"
#include "data/values/DataGroupTypes.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kSnapshotRunFilter = 13;
// The elapsed-time texts: kind 1 (no zero hours), hundredths.
constexpr int kSnapshotTimeKind = 1;
constexpr int kSnapshotTimeDigits = 2;
// Milliseconds beyond this are no time a picture was taken at, and would
// not fit the formatter's integer.
constexpr double kLargestSnapshotMilliseconds = 9.0e15;

using SnapshotAddedDelegate = ZTwoArgDelegate<VideoSnapshotViewModel, VideoSnapshotViewModel, ZData::IDataRead&,
                                              ZData::ZDataChangedEventArgs&>;

// Rounds to whole milliseconds, so 1.2346 seconds becomes 1235. Infinite and not-a-number input
// gives nothing, and the limit check comes before the cast, because casting a double that does not
// fit is undefined.
std::optional<qint64> SnapshotMilliseconds(double seconds)
{
    const double milliseconds = std::round(seconds * 1000.0);
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > kLargestSnapshotMilliseconds)
        return std::nullopt;
    return static_cast<qint64>(milliseconds);
}

// The time of the picture; nothing when it cannot be read.
std::optional<double> SnapshotTimeAt(const ZData::IDataRead& set, int index)
{
    ZDataValue value;
    // The sign is tested before the cast, since -1 would turn into 4294967295 as an unsigned
    // index.
    if (index < 0 || set.GetIndependentValue(static_cast<unsigned>(index), value) != ZDataResultCode::NoError)
        return std::nullopt;
    // A missing value counts as not-a-number, which no text is made of.
    const double time = value.IsPresent() ? value.ToDouble() : std::nan("");
    return std::isfinite(time) ? std::optional<double>(time) : std::nullopt;
}

std::optional<QString> SnapshotFileNameAt(const ZData::IDataRead& set, int index)
{
    ZStringDataValue text;
    if (index < 0 || set.GetDependentValueText(static_cast<unsigned>(index), text) != ZDataResultCode::NoError)
        return std::nullopt;
    return text.GetText();
}

// The data set of the run: run 0 is the column's latest run.
ZData::IDataInfo* SnapshotRunDataSet(ZData::IVideoDataSource& source, int runNumber)
{
    // A run number other than 0 must match exactly. Run -1, used for numbers outside the integers,
    // therefore goes through this search and is not mistaken for the latest run.
    if (runNumber != 0)
        return source.FindDataSetByGroup(ZDataGroupType::Run, runNumber);
    return source.GetDataSet(source.GetDataSetIDForDataGroup(ZDataGroupType::Run));
}

ZData::IVideoDataSource* VideoSourceOf(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || euid.isNull())
        return nullptr;
    // The cast yields null both for an unknown id and for a source that is not a video column, so
    // callers need only one null test.
    return dynamic_cast<ZData::IVideoDataSource*>(repository->GetVideoDataSource(euid));
}

}  // namespace

std::optional<QString> SnapshotShortTime(double seconds)
{
    const std::optional<qint64> milliseconds = SnapshotMilliseconds(seconds);
    if (!milliseconds)
        return std::nullopt;
    return ZTimeFormatter(kSnapshotTimeKind, kSnapshotTimeDigits).FormatShort(*milliseconds);
}

std::optional<QString> SnapshotLongTime(double seconds)
{
    const std::optional<qint64> milliseconds = SnapshotMilliseconds(seconds);
    if (!milliseconds)
        return std::nullopt;
    return ZTimeFormatter(kSnapshotTimeKind, kSnapshotTimeDigits).FormatLongValue(*milliseconds);
}

// Gives the picture as a data URL, such as "data:image/png;base64," followed by the encoded bytes.
// The type is taken from the file's content and not from its name, and content without a known
// image type gives nothing.
std::optional<std::string> SnapshotImageDataUrl(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    // The size is checked before reading, so an oversized file is not loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > VideoSnapshotViewModel::kLargestImageBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const QByteArray mimeType = ImageMimeType(ImageFormatOfBytes(bytes));
    if (mimeType.isEmpty())
        return std::nullopt;
    return "data:" + mimeType.toStdString() + ";base64," + bytes.toBase64().toStdString();
}

VideoSnapshotViewModel::VideoSnapshotViewModel(const QUuid& id) : ViewModelBase(id, kType) {}

VideoSnapshotViewModel::~VideoSnapshotViewModel()
{
    // The handlers hold a pointer to this object, so they must come off before it goes. If the
    // column no longer exists, there is nothing left to take them from.
    if (ZData::IVideoDataSource* source = FollowedSource()) {
        UnsubscribeMeasurementRuns(source);
        if (!m_dataSetId.isNull())
            UnsubscribeSnapshotAdded(*source);
    }
}

ZData::IVideoDataSource* VideoSnapshotViewModel::FollowedSource() const
{
    return VideoSourceOf(m_measurementEuid);
}

// Walks from column to picture source to data set and returns null as soon as one step fails.
// Callers treat that null as having no pictures to read.
ZData::IDataRead* VideoSnapshotViewModel::FollowedSnapshotSet() const
{
    ZData::IVideoDataSource* source = FollowedSource();
    ZData::IVideoSnapshotDataSource* pictures = source != nullptr ? source->GetVideoSnapshotDataSource() : nullptr;
    ZData::IDataInfo* set = pictures != nullptr && !m_dataSetId.isNull() ? pictures->GetSnapshotSet(m_dataSetId)
                                                                          : nullptr;
    return set != nullptr ? set->GetDataRead() : nullptr;
}

// Works on the set named by m_dataSetId, so it has to be called before that id is changed to
// another set.
void VideoSnapshotViewModel::UnsubscribeSnapshotAdded(ZData::IVideoDataSource& source)
{
    ZData::IVideoSnapshotDataSource* pictures = source.GetVideoSnapshotDataSource();
    ZData::IDataInfo* set = pictures != nullptr ? pictures->GetSnapshotSet(m_dataSetId) : nullptr;
    if (ZData::IDataRead* read = set != nullptr ? set->GetDataRead() : nullptr)
        read->DataChanged.RemoveHandler(SnapshotAddedDelegate(this, &VideoSnapshotViewModel::OnSnapshotAdded));
}

// Reads the column from m_measurementEuid, so that member must be up to date before the call. Run
// number 0 tells the page that no run is left.
void VideoSnapshotViewModel::PushDataSetChanged(int runNumber) const
{
    PushEvent("DataInterfaceDataSetChanged",
              FormatEventBody("DataInterfaceID:%1,MeasurementEUID:%2,RunNumber:%3",
                              {ScriptFragment{QuotedUuidText(QUuid())},
                               ScriptFragment{QuotedUuidText(m_measurementEuid)}, runNumber}));
}

// ---- connecting ----

QUuid VideoSnapshotViewModel::FindFirstVideoSource()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return QUuid();
    constexpr int kSnapshotVideoHeaderKind = 22;
    constexpr int kHiddenSourcesToo = 3;
    ZDataSummaryDefinition definition;
    // The definition asks for one header level with data sources below it, which is why the search
    // further down looks at the children of the summary's first child.
    definition.AddChild(kSnapshotVideoHeaderKind)->AddChild(ZDataSummaryDefinition::DataSourceKind);
    ZDataSummary summary;
    repository->ConstructDataSummary(&summary, &definition, kHiddenSourcesToo, ZDataGroupType::Run, -1, -1, {});
    const ZDataSummary* entries = summary.GetChildCount() > 0 ? summary.GetChildSummary(0) : nullptr;
    for (int i = 0; entries != nullptr && i < entries->GetChildCount(); ++i) {
        const ZDataSummary* entry = entries->GetChildSummary(i);
        if (entry == nullptr || entry->GetKind() != ZDataSummaryDefinition::DataSourceKind)
            continue;
        // Entries that are not video columns are passed over. Only the id leaves this function, as
        // the summary is a local object and ends with it.
        if (const auto* source = dynamic_cast<const ZData::IVideoDataSource*>(entry->GetDataSource()))
            return source->GetEUID();
    }
    return QUuid();
}

void VideoSnapshotViewModel::ConnectToVideoSource(const QUuid& euid, int runNumber, JsonObject& result)
{
    ZData::IVideoDataSource* source = VideoSourceOf(euid);
    // An unknown column is answered with a null id and run 0, and the column followed until now
    // stays connected.
    if (source == nullptr) {
        result[JsonKeys::MeasurementEUID] = HandlerParams::EuidText(QUuid());
        result[JsonKeys::RunNumber] = 0;
        return;
    }
    // Run events are subscribed once per column. Connecting to another run of the same column must
    // not add these handlers again, or each run event would arrive twice.
    const bool subscribe = m_measurementEuid != source->GetEUID();
    if (subscribe && !m_measurementEuid.isNull()) {
        if (ZData::IVideoDataSource* previous = FollowedSource()) {
            UnsubscribeMeasurementRuns(previous);
            if (!m_dataSetId.isNull())
                UnsubscribeSnapshotAdded(*previous);
        }
    }
    // Set only after the old handlers are off, because FollowedSource and UnsubscribeSnapshotAdded
    // find the old column and set through the members.
    m_measurementEuid = source->GetEUID();
    if (subscribe)
        SubscribeMeasurementRuns(source);
    result[JsonKeys::MeasurementEUID] = HandlerParams::EuidText(m_measurementEuid);
    result[JsonKeys::MeasurementName] = HandlerParams::Utf8(source->GetLongName());

    ZData::IDataInfo* dataSet = SnapshotRunDataSet(*source, runNumber);
    // A column without the requested run stays connected with no data set. Its id and name are
    // already in the reply, and OnRunAdded can still move to a run that is added later.
    if (dataSet == nullptr) {
        result[JsonKeys::RunNumber] = 0;
        m_dataSetId = QUuid();
        m_runNumber = 0;
        return;
    }
    m_dataSetId = dataSet->GetDataSetID();
    // The number comes from the set found, not from the request: asking for run 0 when the latest
    // run is 3 stores and answers 3.
    m_runNumber = dataSet->GetDataGroupNumber();
    // A subscription to another run's set of this column stays: the page
    // hears of pictures added to any run it looked at.
    if (ZData::IDataRead* set = FollowedSnapshotSet())
        set->DataChanged.AddHandler(SnapshotAddedDelegate(this, &VideoSnapshotViewModel::OnSnapshotAdded));
    const ZDataSymbol* symbol = dataSet->GetSymbol();
    result[JsonKeys::RunNumber] = m_runNumber;
    result[JsonKeys::DataSymbol] = symbol != nullptr ? symbol->GetShape() : -1;
    result[JsonKeys::DataColor] = HandlerParams::Utf8(ColorToHexString(dataSet->GetSymbolColor()));
    PushDataSetChanged(m_runNumber);
}

// Returns false and changes nothing when the run does not exist. Otherwise the ids are set before
// the page is told, so a read that follows the event sees the new run.
bool VideoSnapshotViewModel::MoveToRun(ZData::IVideoDataSource& source, int runNumber)
{
    ZData::IDataInfo* dataSet = SnapshotRunDataSet(source, runNumber);
    if (dataSet == nullptr)
        return false;
    m_dataSetId = dataSet->GetDataSetID();
    m_runNumber = dataSet->GetDataGroupNumber();
    // The old index belongs to another run's pictures, so the next read starts at the last picture
    // of the new one.
    m_currentIndex = -1;
    PushDataSetChanged(m_runNumber);
    return true;
}

// ---- reads ----

void VideoSnapshotViewModel::ReadSnapshot(JsonObject& result, int previous, double currentTime)
{
    int stepFrom = previous == -1 ? m_currentIndex : previous;
    bool hasSnapshot = false;
    const ZData::IDataRead* set = FollowedSnapshotSet();
    if (set != nullptr) {
        const int count = static_cast<int>(std::min<unsigned>(set->GetSampleCount(), INT32_MAX));
        const int last = count - 1;
        // An index below 0 or past the end becomes the last picture. The origin of the step moves
        // along with it, so stepping on from the last picture keeps its plain time and adds no
        // offset.
        if (count > 0 && (m_currentIndex < 0 || m_currentIndex > last)) {
            m_currentIndex = last;
            stepFrom = last;
        }
        if (m_currentIndex >= 0) {
            const std::optional<double> shown = SnapshotTimeAt(*set, m_currentIndex);
            const std::optional<double> steppedFrom = SnapshotTimeAt(*set, stepFrom);
            std::optional<QString> timeCode;
            std::optional<QString> imageTime;
            // Both times are needed for the texts. If either one cannot be read, the time code and
            // image time are sent as empty strings, even when the picture itself can be shown.
            if (shown && steppedFrom) {
                // The page's clock runs on from the picture stepped from; the
                // time code keeps that distance from the picture shown.
                const double offset = currentTime >= 0 ? currentTime - *steppedFrom : 0.0;
                // With a page clock of 10.5, a step from the picture at 10.0 to the one at 12.0
                // gives an offset of 0.5 and a time code of 12.5, while the image time stays 12.0.
                timeCode = SnapshotShortTime(m_currentIndex != stepFrom ? *shown + offset : *shown);
                imageTime = SnapshotShortTime(*shown);
            }
            if (const std::optional<QString> fileName = SnapshotFileNameAt(*set, m_currentIndex)) {
                const QString path = StagingFileResolver::Resolve(StagingSubfolderKind::Images, *fileName);
                JsonObject snapshot{{"fileName", HandlerParams::Utf8(path)}};
                if (const std::optional<std::string> image = SnapshotImageDataUrl(path))
                    snapshot["Base64EncodedImage"] = *image;
                result["Snapshot"] = std::move(snapshot);
                // Set as soon as the file name can be read. The image data may still be absent if
                // the file cannot be opened, is too large or is of no known type.
                hasSnapshot = true;
            }
            result["TimeCode"] = HandlerParams::Utf8(timeCode.value_or(QString()));
            result["ImageDataTime"] = HandlerParams::Utf8(imageTime.value_or(QString()));
            result["isFirst"] = m_currentIndex == 0;
            result["isLast"] = m_currentIndex == last;
            result["Count"] = count;
            result["Index"] = m_currentIndex;
        }
    }
    result["hasSnapshot"] = hasSnapshot;
}

// Without a followed set the result stays empty, while an empty set answers a count of 0. A first
// or last time that cannot be read is left out and does not affect the count.
void VideoSnapshotViewModel::ReadSnapshotTimes(JsonObject& result)
{
    const ZData::IDataRead* set = FollowedSnapshotSet();
    if (set == nullptr)
        return;
    const int count = static_cast<int>(std::min<unsigned>(set->GetSampleCount(), INT32_MAX));
    if (count > 0) {
        const std::optional<double> first = SnapshotTimeAt(*set, 0);
        const std::optional<QString> firstText = first ? SnapshotShortTime(*first) : std::nullopt;
        if (firstText)
            result["firstTime"] = HandlerParams::Utf8(*firstText);
        const std::optional<double> last = SnapshotTimeAt(*set, count - 1);
        const std::optional<QString> lastText = last ? SnapshotShortTime(*last) : std::nullopt;
        if (lastText)
            result["lastTime"] = HandlerParams::Utf8(*lastText);
    }
    result["count"] = count;
}

void VideoSnapshotViewModel::ReadRunList(JsonObject& result)
{
    ZData::IVideoDataSource* source = FollowedSource();
    ZData::IVideoSnapshotDataSource* pictures = source != nullptr ? source->GetVideoSnapshotDataSource() : nullptr;
    // Without a picture source the list is left out altogether, whereas a source with no runs
    // answers an empty list.
    if (pictures == nullptr)
        return;
    QList<ZData::IDataInfo*> dataSets;
    pictures->GetDataSetsOfGroupType(dataSets, kSnapshotRunFilter);
    JsonArray runs;
    for (const ZData::IDataInfo* dataSet : dataSets) {
        if (dataSet != nullptr && dataSet->GetDataGroupType() == ZDataGroupType::Run)
            runs.emplace_back(dataSet->GetDataGroupNumber());
    }
    result["runList"] = std::move(runs);
}

// Makes the picture nearest to the given time the current one and reads it. If no neighbour has a
// readable time, the index stays and the result is left empty.
void VideoSnapshotViewModel::ReadSnapshotAtTime(double time, JsonObject& result)
{
    const ZData::IDataRead* set = FollowedSnapshotSet();
    if (set == nullptr)
        return;
    // The set answers its neighbours below and above; the closer one wins.
    const unsigned count = set->GetSampleCount();
    const ZDataValue target(time);
    std::optional<int> nearest;
    double nearestDistance = 0.0;
    for (const bool above : {false, true}) {
        const unsigned index = set->FindNearestIndex(target, above, false);
        // An index at or beyond the count means there is no neighbour on that side, for instance
        // when the time lies after the last picture.
        const std::optional<double> at =
            index < count && index <= INT32_MAX ? SnapshotTimeAt(*set, static_cast<int>(index)) : std::nullopt;
        // For time 5.0 with neighbours at 4.0 and 5.5 the distances are 1.0 and 0.5, so the upper
        // one wins. The comparison is strict, so at equal distance the lower one, tried first, is
        // kept.
        if (at && (!nearest || std::fabs(*at - time) < nearestDistance)) {
            nearest = static_cast<int>(index);
            nearestDistance = std::fabs(*at - time);
        }
    }
    if (!nearest)
        return;
    m_currentIndex = *nearest;
    ReadSnapshot(result, -1, -1);
}

// ---- notices ----

void VideoSnapshotViewModel::OnSnapshotAdded(ZData::IDataRead& set, ZData::ZDataChangedEventArgs& args)
{
    if (dynamic_cast<ZVideoSnapshotSet*>(&set) == nullptr)
        return;
    const int index = args.firstIndex;
    const std::optional<double> time = SnapshotTimeAt(set, index);
    const std::optional<QString> fileName = SnapshotFileNameAt(set, index);
    // Time, name and image must all be readable. Otherwise the page gets no event and the current
    // index stays where it was.
    if (!time || !fileName)
        return;
    QString name = *fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = StagingFileResolver::Resolve(StagingSubfolderKind::Images, name);
    QImage image;
    // The size is tested before the image is decoded. QFile gives size 0 for a missing file, so
    // that case passes the test and ends at the failed load. Decoding is needed here because the
    // event carries width and height.
    if (path.isEmpty() || QFile(path).size() > kLargestImageBytes || !image.load(path))
        return;
    PushEvent("NewVideoSnapshotAdded",
              FormatEventBody("MeasurementEUID:%1,RunNumber:%2,TimeCode:'%3',width:%4,height:%5,fileName:'%6'",
                              {ScriptFragment{QuotedUuidText(m_measurementEuid)}, m_runNumber,
                               SnapshotLongTime(*time).value_or(QString()), image.width(), image.height(), path}));
    // The new picture becomes the current one, so the next steps and reads start from it.
    m_currentIndex = index;
}

void VideoSnapshotViewModel::OnRunAdded(ZData::IDataMeasurement& measurement, ZData::ZDataSetAddedEventArgs& args)
{
    ViewModelBase::OnRunAdded(measurement, args);
    // Only runs of the followed column matter. The view then moves to the added run by its number,
    // whichever run was shown before.
    if (measurement.GetEUID() != m_measurementEuid)
        return;
    if (ZData::IVideoDataSource* source = FollowedSource())
        MoveToRun(*source, args.dataGroupNumber);
}

void VideoSnapshotViewModel::OnRunDeleted(ZData::IDataMeasurement& measurement,
                                          ZData::ZDataSetDeletedEventArgs& args)
{
    ViewModelBase::OnRunDeleted(measurement, args);
    // A picture column announces a deleted set by its id alone.
    if (measurement.GetEUID() != m_measurementEuid || m_dataSetId.isNull() || args.dataSetId != m_dataSetId)
        return;
    ZData::IVideoDataSource* source = FollowedSource();
    if (source == nullptr)
        return;
    // With no data left there is no run to move to, so the page is told run 0.
    if (!source->HasData()) {
        PushDataSetChanged(0);
        return;
    }
    // Run 0 selects the latest of the remaining runs, and its last picture comes up on the next
    // read.
    MoveToRun(*source, 0);
}

// ---- workbook ----

void VideoSnapshotViewModel::SaveToXml(QDomElement& element)
{
    QDomElement info = element.ownerDocument().createElement(QStringLiteral("VideoSnapshotInfo"));
    info.setAttribute(QStringLiteral("EUID"), m_measurementEuid.toString(QUuid::WithBraces));
    info.setAttribute(QStringLiteral("DataSetID"), m_dataSetId.toString(QUuid::WithBraces));
    info.setAttribute(QStringLiteral("RunNumber"), QString::number(m_runNumber));
    info.setAttribute(QStringLiteral("Index"), QString::number(m_currentIndex));
    element.appendChild(info);
}

void VideoSnapshotViewModel::LoadFromXml(const QDomElement& element)
{
    const QDomElement info = element.firstChildElement(QStringLiteral("VideoSnapshotInfo"));
    // Without the child element the members keep their values. A missing or unreadable attribute
    // gives a null id or the number 0, and index 0 is the first picture.
    if (!info.isNull()) {
        m_measurementEuid = QUuid(info.attribute(QStringLiteral("EUID")));
        m_dataSetId = QUuid(info.attribute(QStringLiteral("DataSetID")));
        m_runNumber = info.attribute(QStringLiteral("RunNumber")).toInt();
        m_currentIndex = info.attribute(QStringLiteral("Index")).toInt();
    }
    // Must follow the assignments above, because FollowedSource looks the column up by the id just
    // loaded.
    SubscribeMeasurementRuns(FollowedSource());
}
