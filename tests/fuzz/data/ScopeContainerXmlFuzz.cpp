// A "Container" element of the workbook's calculations, loaded into the
// workbook scope of a freshly reset calculator: loading must never crash,
// and a second load and save of what the first one saved must write the
// same text.
#include <QtXml/QDomDocument>

#include <cstdint>

#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/repository/ZDataRepository.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/RoundTrip.h"

namespace {

ZCalcManager& Calculator()
{
    static ZCalcManager* manager = [] {
        ZDataRepository::Create();
        ZCalcManager::Create();
        return ZCalcManager::Instance();
    }();
    return *manager;
}

void LoadAndSaveScopeContainer(const QDomElement& element, QDomDocument& saved)
{
    ZCalcManager& manager = Calculator();
    manager.Reset();
    ZCalcScopeContainer& workbook = *manager.GetScopeContainer(ZCalcManager::ScopeWorkbook);
    workbook.LoadFromXml(element);
    QDomElement root = saved.createElement(QStringLiteral("Container"));
    saved.appendChild(root);
    workbook.SaveToXml(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlInput(data, size, document);
    if (element.isNull())
        return 0;
    FuzzSupport::RequireStableRoundTrip(element, LoadAndSaveScopeContainer);
    Calculator().Reset();
    return 0;
}
