// Adapter elements from a workbook: an offset, a smoothing, a
// unit-converter and a quick-calculation adapter all load from the given
// element, are chained under a data set and read through; every read stays
// inside what the data set holds.
#include <QtXml/QDomDocument>

#include <cstdint>
#include <cstdlib>

#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataSetAdapter.h"
#include "data/adapters/ZSmoothAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/analysis/ZQuickCalcAdapter.h"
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
    ZQuickCalcAdapter quick;
    offset.LoadFromXml(element);
    smooth.LoadFromXml(element);
    converter.LoadFromXml(element);
    quick.LoadFromXml(element);
    offset.SetUpstream(&source);
    smooth.SetUpstream(&offset);
    converter.SetUpstream(&smooth);
    quick.SetUpstream(&converter);
    for (const unsigned first : {0u, 3u, 28u}) {
        unsigned n = 16;
        QVector<ZDataValue> values;
        if (quick.GetDependentValues(first, n, values) == ZDataResultCode::NoError &&
            (n != static_cast<unsigned>(values.size()) || first + n > 30))
            std::abort();
        ZDataValue value;
        quick.GetDependentValue(first, value);
    }
    QDomElement saved = document.createElement(QStringLiteral("Adapter"));
    quick.SaveToXml(saved);
    converter.SaveToXml(saved);
    smooth.SaveToXml(saved);
    offset.SaveToXml(saved);
    quick.SetUpstream(nullptr);
    converter.SetUpstream(nullptr);
    smooth.SetUpstream(nullptr);
    offset.SetUpstream(nullptr);
    return 0;
}
