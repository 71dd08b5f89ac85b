/*
 * Registers a function with the view-model handler that builds a spectrometry view model for an id
 * and hands over its ownership.
 */
#include "app/spectrometry/SpectrometryViewModelFactory.h"

#include "app/spectrometry/SpectrometryModuleViewModel.h"
#include "app/viewmodels/ViewModelHandler.h"

void RegisterSpectrometryViewModelFactory()
{
    ViewModelHandler::Instance()->RegisterFactory(
        kSpectrometryModuleViewModelType,
        {[](const QUuid& id) -> std::unique_ptr<ViewModelBase> {
            return std::make_unique<SpectrometryModuleViewModel>(id);
        }});
}
