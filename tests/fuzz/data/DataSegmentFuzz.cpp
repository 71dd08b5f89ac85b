// A data segment's element from a workbook, with the cache file it may name
// ("data/fuzz.tmp"): the segment makes its storages from it, reads and edits
// both sides and saves again, never leaving the storages' extent.
#include <QtXml/QDomDocument>

#include <cstdint>

#include "data/storage/ZDataSegment.h"
#include "fuzz/data/StorageWorkout.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlWithFileInput(data, size, document);
    if (element.isNull())
        return 0;
    ZDataSegment segment(nullptr, nullptr, nullptr);
    segment.LoadFromXml(element);
    if (segment.GetDependentStorage() == nullptr || segment.GetIndependentStorage() == nullptr)
        return 0;
    segment.SetStartIndex(0);
    FuzzSupport::ReadWindows(*segment.GetDependentStorage());
    FuzzSupport::ReadWindows(*segment.GetIndependentStorage());
    segment.InsertDataPoint(0, ZDataValue(-1.0), ZDataValue(-2.0));
    for (const unsigned first : {0u, 5u}) {
        unsigned n = 32;
        QVector<ZDataValue> values;
        segment.GetIndependentValues(first, n, values);
        n = 32;
        segment.GetDependentValues(first, n, values);
    }
    segment.RemovePoint(0);
    segment.AppendDataPoint(ZDataValue(1.0), ZDataValue(2.0));
    unsigned first = 0;
    unsigned last = 0;
    segment.RemovePending(first, last);
    segment.CommitPending(first, last);
    QDomDocument saved;
    QDomElement savedElement = saved.createElement(QStringLiteral("DataSegmentElement"));
    saved.appendChild(savedElement);
    segment.SaveToXml(savedElement);
    return 0;
}
