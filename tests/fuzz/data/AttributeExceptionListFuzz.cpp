// The attribute exception list's XML: whatever records it holds, the list
// keeps ascending indices below the storages' cap and merges only into the
// block it is given.
#include <QtXml/QDomDocument>

#include <cstdint>
#include <cstdlib>

#include "data/storage/ZAttributeExceptionList.h"
#include "data/values/ZDataValue.h"
#include "fuzz/support/FuzzEnvironment.h"

namespace {

// Loads a list from XML, runs shifts, merges, exclusions and a removal over it, and requires that
// its saved form reloads to equal records. This check, shared by the load and both shifts, wants
// each index below IndexCap and greater than the one before, so a duplicate aborts and an empty
// list passes.
void CheckOrder(const ZAttributeExceptionList& list)
{
    const QVector<AttributeExceptionRecord>& records = list.GetRecords();
    for (int at = 0; at < records.size(); ++at) {
        if (records[at].index >= ZAttributeExceptionList::IndexCap ||
            (at > 0 && records[at - 1].index >= records[at].index))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlInput(data, size, document);
    if (element.isNull())
        return 0;
    ZAttributeExceptionList list;
    list.LoadFromXml(element);
    CheckOrder(list);
    list.ShiftIndices(0, 1);
    CheckOrder(list);
    // With eight values, the last start covers indices 2147483640 to 2147483647, ending exactly at
    // the largest signed 32-bit number.
    for (const unsigned start : {0u, 5u, 2147483640u}) {
        QVector<ZDataValue> values(8, ZDataValue(1.0));
        list.MergeAttributesIntoValues(start, values);
        ZDataValue value(1.0);
        list.MergeAttributesAtIndex(start, value);
    }
    QVector<ZExclusionRecord> changes;
    list.ExcludeRange(2, 6, changes);
    list.IncludeRange(0, 4, changes);
    list.HasIncludedInRange(0, 100);
    list.RemoveRange(1, 3);
    unsigned first = 0;
    unsigned last = 0;
    list.TakePendingRange(first, last);
    list.ShiftIndices(3, -2);
    // This also covers the exclude, include and remove calls above, which have no check of their
    // own.
    CheckOrder(list);
    QDomElement saved = document.createElement(QStringLiteral("AttributeExceptionList"));
    list.SaveToXml(saved);
    ZAttributeExceptionList reloaded;
    reloaded.LoadFromXml(saved);
    if (reloaded.GetRecords() != list.GetRecords())
        std::abort();
    return 0;
}
