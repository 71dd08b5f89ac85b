#include "app/spectrometry/requests/SpectrometryViewModelFactory.h"

#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"
#include "app/viewmodels/ViewModelHandler.h"

void RegisterSpectrometryViewModelFactory()
{
    ViewModelHandler::Instance()->RegisterFactory(
        kSpectrometryModuleViewModelType,
        {[](const QUuid& id) -> std::unique_ptr<ViewModelBase> {
            return std::make_unique<SpectrometryModuleViewModel>(id);
        }});
}
