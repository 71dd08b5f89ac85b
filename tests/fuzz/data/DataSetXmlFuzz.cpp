// A run data set's element from a workbook together with a cache file its
// storages may name ("data/fuzz.tmp"): loading gives a data set that reads,
// edits and saves inside its storages.
#include <cstdint>

#include "fuzz/data/DataSetWorkout.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlWithFileInput(data, size, document);
    if (element.isNull())
        return 0;
    TestSupport::FakeDataSetContainer owner;
    ZDataSet dataSet(&owner);
    dataSet.LoadFromXml(element);
    FuzzSupport::WorkOut(dataSet);
    return 0;
}
