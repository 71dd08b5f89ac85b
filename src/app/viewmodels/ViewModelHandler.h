#pragma once

#include <QtCore/QUuid>

struct JSONRPCResponse;

#include <atomic>
#include <memory>
#include <vector>

// What the data engine needs of a view model: its type, its id, whether it
// outlives a workbook, and its reaction to a reset of the libraries.
class ViewModelBase {
public:
    ViewModelBase(int viewModelType, const QUuid& id, bool persistent)
        : m_type(viewModelType), m_id(id), m_persistent(persistent)
    {
    }
    virtual ~ViewModelBase() = default;

    int GetViewModelType() const { return m_type; }
    QUuid GetExperimentUID() const { return m_id; }
    bool IsPersistent() const { return m_persistent; }

    virtual void OnSubsystemReset() {}

    // Makes the reply's result an object (keeping the other keys of one it
    // already is) with "ConnectError" = error and "ConnectErrorFunction" =
    // function.
    static void SetConnectError(JSONRPCResponse& reply, int function, int error);

private:
    int m_type;
    QUuid m_id;
    bool m_persistent;
};

// The registry of live view models, a singleton of the data-engine thread:
// the part the data engine uses until the view-model framework is complete.
class ViewModelHandler {
public:
    static constexpr int kExperimentControlViewModelType = 7;

    // The registry, made on first use.
    static ViewModelHandler* Instance();
    static bool HasInstance();
    static void DeleteInstance();

    // Takes the view model into the registry.
    void AddViewModel(std::unique_ptr<ViewModelBase> viewModel);
    int GetViewModelCount() const { return static_cast<int>(m_viewModels.size()); }

    // The id of the live experiment-control view model, or the null id.
    QUuid GetExperimentControlViewModelID() const;
    void DeleteNonPersistentViewModels();
    // Tells every registered view model that the libraries were reset.
    void ResetViewModels();

private:
    ViewModelHandler() = default;

    static std::atomic<ViewModelHandler*> s_instance;
    std::vector<std::unique_ptr<ViewModelBase>> m_viewModels;
};
