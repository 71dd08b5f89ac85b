#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "app/viewmodels/ViewModelBase.h"

#include <QtCore/QUuid>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QDomDocument;
class QDomElement;

// How the registry makes a view model of one type code.
struct ViewModelFactory {
    // The new view model under the given id; null when nothing was made.
    using Make = std::function<std::unique_ptr<ViewModelBase>(const QUuid& id)>;

    Make make;
    // At most one view model of the type lives: creating another hands back
    // the live one and its id.
    bool oneInstance = false;
};

// The built-in factories in the order the registry enters them; one row per
// type code, each filled in by the view model's own class.
std::vector<std::pair<int, ViewModelFactory>> BuiltInViewModelFactories();

// The process's one registry of view models: it makes them by type code for
// the page's "ViewModelHandler" requests, forwards each "ViewModelRequest" to
// the view model its id names, deletes them, saves and loads them with the
// workbook and resets them with the data engine. It owns every view model.
// Everything but the registry's creation and RegisterFactory runs on the
// data-engine thread.
class ViewModelHandler {
public:
    static constexpr int kExperimentControlViewModelType = 7;

    // The registry, made with the built-in factories on first use; safe
    // when two threads get there together.
    static ViewModelHandler* Instance();
    static bool HasInstance();
    // The data engine's shut-down: deletes every view model, persistent ones
    // too, the experiment control last, then the registry. A later use makes
    // a fresh one.
    static void DeleteInstance();

    // The dispatcher's entry for "ViewModelHandler".
    static void OnDispatch(const JSONRPCRequest& request, HandlerCallback out);
    // Carries out one request and sends its one reply; a member of the wrong
    // kind raises ViewModelRequestError first, before anything took effect.
    void HandleRequest(const JSONRPCRequest& request, HandlerCallback out);

    // Makes a view model of the type under the id and takes it in; null when
    // the type has no factory or nothing was made. A one-instance type whose
    // view model lives hands that back and writes its id into id.
    ViewModelBase* CreateViewModel(int type, QUuid& id);
    // Adds the factory when the type has none yet.
    void RegisterFactory(int type, ViewModelFactory factory);

    ViewModelBase* FindViewModel(const QUuid& id) const;
    // The first live view model of the type, in registry order.
    bool FindViewModelByType(int type, ViewModelBase** found) const;
    // The id of the live experiment-control view model, or the null id: the
    // sender of the pushes that belong to no view model.
    QUuid GetExperimentControlViewModelID() const;
    int GetViewModelCount() const { return static_cast<int>(m_viewModels.size()); }

    // The registry's reset: deletes every view model that is not persistent,
    // telling the experiment control of each.
    void DeleteNonPersistentViewModels();
    // Tells every live view model that the libraries were reset.
    void ResetViewModels();

    // Writes one "ViewModel" element per saveable view model into the
    // workbook's "ViewModels" element.
    void SaveViewModels(QDomElement& viewModels) const;
    // Recreates the view models a "ViewModels" element lists, in document
    // order, skipping empty and live ids and types without a factory.
    void LoadViewModels(const QDomElement& viewModels);
    static void LoadViewModelsWithInstance(const QDomElement& viewModels);
    // The workbook document's "ViewModels": under "Workbook", or under the
    // root when there is no "Workbook"; null when there is none.
    static QDomElement FindViewModelsElement(const QDomDocument& document);
    // True while LoadViewModels runs.
    static bool IsLoadingViewModels();

private:
    ViewModelHandler();
    ~ViewModelHandler();
    ViewModelHandler(const ViewModelHandler&) = delete;
    ViewModelHandler& operator=(const ViewModelHandler&) = delete;

    // The request methods.
    void ForwardViewModelRequest(const JsonObject& params, JSONRPCResponse& reply);
    void CreateOneFromRequest(const JsonObject& params, JSONRPCResponse& reply);
    void CreateManyFromRequest(const JsonObject& params, JSONRPCResponse& reply);
    void DeleteFromRequest(const JsonObject& params);
    void SetPersistentFromRequest(const JsonObject& params, JSONRPCResponse& reply);
    // A fresh id, and the view model of the type under it when one is made,
    // announced to all; the id the page gets back.
    QUuid CreateAndNotify(double requestedType);

    // Notices go to a snapshot of the ids, each looked up again, so that a
    // view model made or deleted by a notice does not disturb the round.
    std::vector<QUuid> LiveIds() const;
    void ForEachLiveViewModel(const std::vector<QUuid>& ids,
                              const std::function<void(ViewModelBase&)>& call) const;
    void NotifyCreated(ViewModelBase& created);
    std::unique_ptr<ViewModelBase> TakeViewModel(ViewModelBase* viewModel);
    void DeleteAllViewModels();

    static std::atomic<ViewModelHandler*> s_instance;

    std::mutex m_mutex;
    std::map<int, ViewModelFactory> m_factories;
    std::vector<std::unique_ptr<ViewModelBase>> m_viewModels;
};
