// A workbook's view models from outside: the bytes, loaded through the
// depth-capped XML loader, go to the registry's load with test factories.
// What was loaded must save, and the saved view models load again to the
// same ids.
#include "app/viewmodels/RecordingViewModel.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

// Loads the document's view models into a fresh registry; false when a test
// view model's load threw, which ends the load there.
bool LoadIntoFreshRegistry(const QDomDocument& document)
{
    ViewModelHandler::DeleteInstance();
    auto log = std::make_shared<ViewModelTestSupport::NoticeLog>();
    ViewModelHandler* registry = ViewModelHandler::Instance();
    ViewModelTestSupport::RegisterRecordingFactories(*registry, log);
    bool completed = true;
    try {
        registry->LoadViewModels(ViewModelHandler::FindViewModelsElement(document));
    } catch (const std::runtime_error&) {
        completed = false;
    }
    if (ViewModelHandler::IsLoadingViewModels())
        std::abort();
    return completed;
}

QList<QUuid> SavedIds(QDomDocument& saved)
{
    QDomElement viewModels = ViewModelTestSupport::NewWorkbookViewModels(saved);
    ViewModelHandler::Instance()->SaveViewModels(viewModels);
    QList<QUuid> ids;
    for (QDomElement element = viewModels.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement())
        ids.append(QUuid(element.attribute(QStringLiteral("ViewModelID"))));
    return ids;
}

bool AllLive(const QList<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        if (ViewModelHandler::Instance()->FindViewModel(id) == nullptr)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    QDomDocument document;
    FuzzSupport::ParseElement(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)), document);
    LoadIntoFreshRegistry(document);

    QDomDocument saved;
    const QList<QUuid> ids = SavedIds(saved);
    if (!AllLive(ids))
        std::abort();
    if (LoadIntoFreshRegistry(saved) &&
        (ViewModelHandler::Instance()->GetViewModelCount() != ids.size() || !AllLive(ids)))
        std::abort();
    ViewModelHandler::DeleteInstance();
    return 0;
}
