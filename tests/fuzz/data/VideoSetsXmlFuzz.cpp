// A video column's element and a picture column's element from a workbook,
// with a cache file the picture names may come from ("data/fuzz.tmp"):
// loading keeps only staging names, and saving, reading and deleting the
// sets for good touch nothing outside the staging folders.
#include <cstdint>

#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZStringDataValue.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QList>
#include <QtCore/QVector>

namespace {

void WorkOut(ZVideoDataSource& video)
{
    QDomDocument document;
    QDomElement saved = document.createElement(QStringLiteral("DataSource"));
    video.SaveToXml(saved);
    QString fileName;
    video.GetFileName(LatestDataSetID, fileName);
    video.DeleteDataSet(LatestDataSetID, false);
}

void WorkOut(ZVideoSnapshotDataSource& pictures)
{
    QDomDocument document;
    QDomElement saved = document.createElement(QStringLiteral("DataSource"));
    pictures.SaveToXml(saved);
    QList<ZData::IDataInfo*> sets;
    pictures.GetAllDataSets(sets);
    for (ZData::IDataInfo* set : sets) {
        ZData::IDataRead* read = set->GetDataRead();
        const unsigned count = read->GetSampleCount();
        ZStringDataValue text;
        read->GetLastDependentValueText(text);
        unsigned all = count;
        QVector<ZStringDataValue> texts;
        read->GetDependentValueTexts(0, all, texts);
        ZDataValue time;
        read->GetIndependentValue(count / 2, time);
        read->FindNearestIndex(time, false, false);
    }
    pictures.DeleteDataSet(LatestDataSetID, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlWithFileInput(data, size, document);
    if (element.isNull())
        return 0;
    {
        ZVideoDataSource video(QUuid::createUuid());
        video.LoadFromXml(element);
        WorkOut(video);
    }
    ZVideoSnapshotDataSource pictures(QUuid::createUuid());
    pictures.LoadFromXml(element);
    WorkOut(pictures);
    return 0;
}
