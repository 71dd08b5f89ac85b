/*
 * Owns the live view models in one vector behind a single instance that is created on demand.
 * Lookup, removal and reset notices are linear passes over that vector in the order the view
 * models were added, and erasing an entry destroys its view model.
 */
#include "app/viewmodels/ViewModelHandler.h"

#include "app/bridge/JSONRPCInterface.h"

#include <vector>

std::atomic<ViewModelHandler*> ViewModelHandler::s_instance{nullptr};

ViewModelHandler* ViewModelHandler::Instance()
{
    if (s_instance == nullptr)
        s_instance = new ViewModelHandler();
    return s_instance;
}

bool ViewModelHandler::HasInstance()
{
    return s_instance != nullptr;
}

void ViewModelHandler::DeleteInstance()
{
    // The exchange empties the pointer before the registry and its view models are destroyed, so
    // HasInstance already answers false inside their destructors. Without an instance this deletes
    // null, which does nothing.
    delete s_instance.exchange(nullptr);
}

void ViewModelHandler::AddViewModel(std::unique_ptr<ViewModelBase> viewModel)
{
    m_viewModels.push_back(std::move(viewModel));
}

QUuid ViewModelHandler::GetExperimentControlViewModelID() const
{
    for (const auto& viewModel : m_viewModels) {
        if (viewModel->GetViewModelType() == kExperimentControlViewModelType)
            return viewModel->GetExperimentUID();
    }
    return QUuid();
}

void ViewModelHandler::DeleteNonPersistentViewModels()
{
    std::erase_if(m_viewModels, [](const auto& viewModel) { return !viewModel->IsPersistent(); });
}

void ViewModelHandler::ResetViewModels()
{
    for (const auto& viewModel : m_viewModels)
        viewModel->OnSubsystemReset();
}

void ViewModelBase::SetConnectError(JSONRPCResponse& reply, int function, int error)
{
    if (!reply.result.IsObject())
        reply.result = JsonObject();
    JsonObject& result = reply.result.AsObject();
    result["ConnectError"] = error;
    result["ConnectErrorFunction"] = function;
}
