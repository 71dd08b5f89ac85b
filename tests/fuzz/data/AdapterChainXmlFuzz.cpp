// Adapter elements from a workbook: an offset, a smoothing and a
// unit-converter adapter all load from the given element, are chained under
// a data set and read through; every read stays inside what the data set
// holds.
#include <QtXml/QDomDocument>

#include <cstdint>
#include <cstdlib>

#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataSetAdapter.h"
#include "data/adapters/ZSmoothAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "fuzz/data/DataSetWorkout.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlInput(data, size, document);
    if (element.isNull())
        return 0;
    TestSupport::FakeDataSetContainer owner;
    const std::unique_ptr<ZDataSet> dataSet = FuzzSupport::MakeStoredDataSet(owner, 30);
    ZDataSetAdapter source(dataSet.get());
    ZAdapterOffset offset;
    ZSmoothAdapter smooth(49);
    ZUnitConverterAdapter converter;
    offset.LoadFromXml(element);
    smooth.LoadFromXml(element);
    converter.LoadFromXml(element);
    offset.SetUpstream(&source);
    smooth.SetUpstream(&offset);
    converter.SetUpstream(&smooth);
    for (const unsigned first : {0u, 3u, 28u}) {
        unsigned n = 16;
        QVector<ZDataValue> values;
        if (converter.GetDependentValues(first, n, values) == ZDataResultCode::NoError &&
            (n != static_cast<unsigned>(values.size()) || first + n > 30))
            std::abort();
        ZDataValue value;
        converter.GetDependentValue(first, value);
    }
    QDomElement saved = document.createElement(QStringLiteral("Adapter"));
    converter.SaveToXml(saved);
    smooth.SaveToXml(saved);
    offset.SaveToXml(saved);
    converter.SetUpstream(nullptr);
    smooth.SetUpstream(nullptr);
    offset.SetUpstream(nullptr);
    return 0;
}
