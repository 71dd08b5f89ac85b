// A bundle element from a workbook, loaded into a bundle of two inputs, one
// of them bound to a column of the repository
// ({4f1c2b5e-0a6d-4c1e-9b7a-2d3e4f5a6b7c}, data set
// {7d9e1f20-3b4c-4d5e-8f60-718293a4b5c6}); whatever it says, the load leaves
// two inputs, and a second load and save of what the first one saved write
// the same text.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "data/bundles/base/ZDataBundleFace.h"
#include "data/values/ZDataToken.h"
#include "fuzz/data/BundleFuzzColumn.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/RoundTrip.h"

#include <QtXml/QDomDocument>

namespace {

const QUuid BundleColumnId{QStringLiteral("{4f1c2b5e-0a6d-4c1e-9b7a-2d3e4f5a6b7c}")};
const QUuid BundleDataSetId{QStringLiteral("{7d9e1f20-3b4c-4d5e-8f60-718293a4b5c6}")};

class FuzzBundle final : public ZDataBundleFace {
public:
    FuzzBundle() : ZDataBundleFace(nullptr) {}

    int GetBundleKind() const override { return 2; }
    int GetBundleKind() override { return 2; }
};

// Loads the element into a new bundle of the two inputs and saves it.
void LoadAndSaveBundle(const QDomElement& element, QDomDocument& saved)
{
    auto bundle = std::make_unique<FuzzBundle>();
    bundle->ZDataBundle::AddInput(ZDataToken(BundleColumnId, BundleDataSetId, 0, -1));
    bundle->ZDataBundle::AddInput(ZDataToken());
    bundle->LoadFromXml(element);
    if (bundle->ZDataBundle::GetInputCount() != 2)
        std::abort();
    FuzzSupport::SaveBundle(*bundle, saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlInput(data, size, document);
    if (element.isNull())
        return 0;
    FuzzSupport::EnsureBundleColumn(BundleColumnId, BundleDataSetId);
    FuzzSupport::RequireStableRoundTrip(element, LoadAndSaveBundle);
    return 0;
}
