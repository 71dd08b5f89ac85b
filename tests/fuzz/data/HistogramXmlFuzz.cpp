// A histogram element from a workbook, loaded into a histogram whose source
// bundle reads a column of the repository
// ({5a2d3c6f-1b7e-4d2f-8c8b-3e4f5a6b7c8d}, data set
// {8e0f2a31-4c5d-4e6f-9071-8293a4b5c6d7}); whatever it says, the width stays
// a finite number above 0, the bins fit a storage, and a second load and save
// of what the first one saved keep the width and write the same text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "data/bundles/kinds/ZDataBundleHistogram.h"
#include "data/values/ZDataToken.h"
#include "fuzz/data/BundleFuzzColumn.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/RoundTrip.h"

#include <QtXml/QDomDocument>

namespace {

const QUuid HistogramColumnId{QStringLiteral("{5a2d3c6f-1b7e-4d2f-8c8b-3e4f5a6b7c8d}")};
const QUuid HistogramDataSetId{QStringLiteral("{8e0f2a31-4c5d-4e6f-9071-8293a4b5c6d7}")};

bool Sound(ZDataBundleHistogram& histogram)
{
    const double width = histogram.GetBinWidth();
    return std::isfinite(width) && width > 0.0 && histogram.GetPointCount() <= ZHistogramBins::MaximumBinCount;
}

// Loads the element into a new histogram of the column and saves it.
class LoadAndSaveHistogram {
public:
    void operator()(const QDomElement& element, QDomDocument& saved)
    {
        auto histogram = std::make_unique<ZDataBundleHistogram>(nullptr);
        histogram->SetInputSource(0, ZDataToken(HistogramColumnId, HistogramDataSetId, 0, -1));
        histogram->LoadFromXml(element);
        if (!Sound(*histogram) || (m_width != 0.0 && histogram->GetBinWidth() != m_width))
            std::abort();
        m_width = histogram->GetBinWidth();
        FuzzSupport::SaveBundle(*histogram, saved);
    }

private:
    double m_width = 0.0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlInput(data, size, document);
    if (element.isNull())
        return 0;
    FuzzSupport::EnsureBundleColumn(HistogramColumnId, HistogramDataSetId);
    FuzzSupport::RequireStableRoundTrip(element, LoadAndSaveHistogram());
    return 0;
}
