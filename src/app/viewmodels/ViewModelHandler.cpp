#include "app/viewmodels/ViewModelHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "core/support/ZExperimentUIDManager.h"

#include <QtCore/QtGlobal>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>
#include <optional>

namespace {

// The connect error of a "ViewModelRequest" that names no view model.
constexpr int kNoViewModelConnectError = 14;
constexpr int kNoViewModelFunction = -1;

const char* const kViewModelsElement = "ViewModels";
const char* const kViewModelElement = "ViewModel";
const char* const kWorkbookElement = "Workbook";
const char* const kTypeAttribute = "ViewModelType";
const char* const kIdAttribute = "ViewModelID";

std::mutex& RegistryCreationMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<bool> g_loadingViewModels{false};

// Sets the loading flag for its lifetime, so that a load that throws leaves
// it cleared too.
class LoadingViewModelsScope {
public:
    LoadingViewModelsScope() { g_loadingViewModels = true; }
    ~LoadingViewModelsScope() { g_loadingViewModels = false; }
    LoadingViewModelsScope(const LoadingViewModelsScope&) = delete;
    LoadingViewModelsScope& operator=(const LoadingViewModelsScope&) = delete;
};

std::string ViewModelIdText(const QUuid& id)
{
    return HandlerParams::EuidText(id);
}

// A given "ViewModelID" must be a string; nothing when it is missing.
std::optional<QUuid> OptionalViewModelId(const JsonObject& params, std::string_view method)
{
    if (params.find(JsonKeys::ViewModelID) == params.end())
        return std::nullopt;
    return HandlerParams::ParseEuid(RequiredParams::Text(params, method, JsonKeys::ViewModelID));
}

// "ViewModelType" as the workbook gives it: missing reads as -1, a text that
// is not an integer as 0.
int ReadViewModelType(const QDomElement& element)
{
    bool isInteger = false;
    const int type = element.attribute(kTypeAttribute, QStringLiteral("-1")).toInt(&isInteger);
    return isInteger ? type : 0;
}

}  // namespace

std::atomic<ViewModelHandler*> ViewModelHandler::s_instance{nullptr};

ViewModelHandler::ViewModelHandler()
{
    for (auto& [type, factory] : BuiltInViewModelFactories())
        m_factories.emplace(type, std::move(factory));
}

ViewModelHandler::~ViewModelHandler()
{
    DeleteAllViewModels();
}

ViewModelHandler* ViewModelHandler::Instance()
{
    if (ViewModelHandler* existing = s_instance.load(std::memory_order_acquire))
        return existing;
    std::scoped_lock lock(RegistryCreationMutex());
    ViewModelHandler* existing = s_instance.load(std::memory_order_acquire);
    if (existing == nullptr) {
        existing = new ViewModelHandler();
        s_instance.store(existing, std::memory_order_release);
    }
    return existing;
}

bool ViewModelHandler::HasInstance()
{
    return s_instance.load(std::memory_order_acquire) != nullptr;
}

void ViewModelHandler::DeleteInstance()
{
    // The view models go while the registry is still the process's, so that
    // a destructor that looks a view model up finds the registry it belongs
    // to rather than making a new one.
    if (ViewModelHandler* existing = s_instance.load(std::memory_order_acquire))
        existing->DeleteAllViewModels();
    delete s_instance.exchange(nullptr);
}

void ViewModelHandler::DeleteAllViewModels()
{
    // The experiment control goes last: the others may still ask it for its
    // state while they go.
    std::stable_partition(m_viewModels.begin(), m_viewModels.end(), [](const auto& viewModel) {
        return viewModel->GetType() != kExperimentControlViewModelType;
    });
    while (!m_viewModels.empty()) {
        std::unique_ptr<ViewModelBase> leaving = std::move(m_viewModels.front());
        m_viewModels.erase(m_viewModels.begin());
        leaving.reset();
    }
}

void ViewModelHandler::OnDispatch(const JSONRPCRequest& request, HandlerCallback out)
{
    Instance()->HandleRequest(request, std::move(out));
}

void ViewModelHandler::HandleRequest(const JSONRPCRequest& request, HandlerCallback out)
{
    const std::string* method = request.MethodName();
    if (method == nullptr)
        throw ViewModelRequestError("ViewModelHandler", "method", "is not a string");
    const JsonObject& params = RequiredParams::Object(request.params, *method, "params");

    JSONRPCResponse reply = JSONRPCResponse::For(request);
    reply.result = true;
    if (*method == "ViewModelRequest")
        ForwardViewModelRequest(params, reply);
    else if (*method == "CreateViewModel")
        CreateOneFromRequest(params, reply);
    else if (*method == "CreateViewModels")
        CreateManyFromRequest(params, reply);
    else if (*method == "DeleteViewModel")
        DeleteFromRequest(params);
    else if (*method == "SetPersistentViewModel")
        SetPersistentFromRequest(params, reply);
    reply.SendResponse(out);
}

void ViewModelHandler::ForwardViewModelRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const auto id = params.find(JsonKeys::ViewModelID);
    if (id == params.end() || !id->second.IsString()) {
        ViewModelBase::SetConnectError(reply, kNoViewModelFunction, kNoViewModelConnectError);
        return;
    }
    if (ViewModelBase* viewModel = FindViewModel(HandlerParams::ParseEuid(id->second.AsString())))
        viewModel->HandleRequest(params, reply);
}

QUuid ViewModelHandler::CreateAndNotify(double requestedType)
{
    QUuid id = ZExperimentUIDManager::Instance().CreateUID();
    // A type outside the int range (or not finite) names no factory.
    const std::optional<int> type = HandlerParams::TruncateToInt(requestedType);
    if (type.has_value()) {
        if (ViewModelBase* created = CreateViewModel(*type, id))
            NotifyCreated(*created);
    }
    return id;
}

void ViewModelHandler::CreateOneFromRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    if (params.find(JsonKeys::Type) == params.end())
        return;
    const double type = RequiredParams::Number(params, "CreateViewModel", JsonKeys::Type);
    reply.result = JsonObject{{JsonKeys::ViewModelID, ViewModelIdText(CreateAndNotify(type))}};
}

void ViewModelHandler::CreateManyFromRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    if (params.find(JsonKeys::Type) == params.end())
        return;
    const JsonArray& types = RequiredParams::Array(params, "CreateViewModels", JsonKeys::Type);
    JsonArray ids;
    ids.reserve(types.size());
    for (const JsonValue& type : types) {
        if (!type.IsNumber())
            throw ViewModelRequestError("CreateViewModels", JsonKeys::Type, "holds an element that is not a number");
        ids.emplace_back(ViewModelIdText(CreateAndNotify(type.AsNumber())));
    }
    reply.result = std::move(ids);
}

void ViewModelHandler::DeleteFromRequest(const JsonObject& params)
{
    const std::optional<QUuid> id = OptionalViewModelId(params, "DeleteViewModel");
    if (!id.has_value())
        return;
    ViewModelBase* viewModel = FindViewModel(*id);
    if (viewModel == nullptr || viewModel->IsPersistent())
        return;
    std::unique_ptr<ViewModelBase> removed = TakeViewModel(viewModel);
    ForEachLiveViewModel(LiveIds(), [&](ViewModelBase& live) { live.OnViewModelDeleted(*removed); });
}

void ViewModelHandler::SetPersistentFromRequest(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QUuid> id = OptionalViewModelId(params, "SetPersistentViewModel");
    if (!id.has_value())
        return;
    const bool persistent = RequiredParams::Flag(params, "SetPersistentViewModel", "persistent");
    ViewModelBase* viewModel = FindViewModel(*id);
    if (viewModel != nullptr)
        viewModel->SetPersistent(persistent);
    reply.result = viewModel != nullptr;
}

ViewModelBase* ViewModelHandler::CreateViewModel(int type, QUuid& id)
{
    std::scoped_lock lock(m_mutex);
    const auto factory = m_factories.find(type);
    if (factory == m_factories.end() || !factory->second.make)
        return nullptr;
    ViewModelBase* live = nullptr;
    if (factory->second.oneInstance && FindViewModelByType(type, &live)) {
        id = live->GetID();
        return live;
    }
    // A second view model under a live id would leave the first one
    // unreachable while others still hold it.
    if (id.isNull() || FindViewModel(id) != nullptr) {
        qWarning("ViewModelHandler::CreateViewModel: the id %s is null or taken", ViewModelIdText(id).c_str());
        return nullptr;
    }
    std::unique_ptr<ViewModelBase> made = factory->second.make(id);
    if (made == nullptr)
        return nullptr;
    id = made->GetID();
    m_viewModels.push_back(std::move(made));
    return m_viewModels.back().get();
}

void ViewModelHandler::RegisterFactory(int type, ViewModelFactory factory)
{
    std::scoped_lock lock(m_mutex);
    m_factories.try_emplace(type, std::move(factory));
}

ViewModelBase* ViewModelHandler::FindViewModel(const QUuid& id) const
{
    if (id.isNull())
        return nullptr;
    for (const auto& viewModel : m_viewModels) {
        if (viewModel->GetID() == id)
            return viewModel.get();
    }
    return nullptr;
}

bool ViewModelHandler::FindViewModelByType(int type, ViewModelBase** found) const
{
    for (const auto& viewModel : m_viewModels) {
        if (viewModel->GetType() == type) {
            if (found != nullptr)
                *found = viewModel.get();
            return true;
        }
    }
    return false;
}

QUuid ViewModelHandler::GetExperimentControlViewModelID() const
{
    ViewModelBase* control = nullptr;
    return FindViewModelByType(kExperimentControlViewModelType, &control) ? control->GetID() : QUuid();
}

std::vector<QUuid> ViewModelHandler::LiveIds() const
{
    std::vector<QUuid> ids;
    ids.reserve(m_viewModels.size());
    for (const auto& viewModel : m_viewModels)
        ids.push_back(viewModel->GetID());
    return ids;
}

void ViewModelHandler::ForEachLiveViewModel(const std::vector<QUuid>& ids,
                                            const std::function<void(ViewModelBase&)>& call) const
{
    // Each id is looked up again: a notice may have deleted a view model of
    // the snapshot.
    for (const QUuid& id : ids) {
        if (ViewModelBase* viewModel = FindViewModel(id))
            call(*viewModel);
    }
}

void ViewModelHandler::NotifyCreated(ViewModelBase& created)
{
    const QUuid createdId = created.GetID();
    ForEachLiveViewModel(LiveIds(), [&](ViewModelBase& live) {
        // A notice may have deleted the new one itself.
        if (ViewModelBase* stillLive = FindViewModel(createdId))
            live.OnViewModelCreated(*stillLive);
    });
}

std::unique_ptr<ViewModelBase> ViewModelHandler::TakeViewModel(ViewModelBase* viewModel)
{
    const auto entry = std::find_if(m_viewModels.begin(), m_viewModels.end(),
                                    [&](const auto& live) { return live.get() == viewModel; });
    if (entry == m_viewModels.end())
        return nullptr;
    std::unique_ptr<ViewModelBase> taken = std::move(*entry);
    m_viewModels.erase(entry);
    return taken;
}

void ViewModelHandler::DeleteNonPersistentViewModels()
{
    ViewModelBase* control = nullptr;
    FindViewModelByType(kExperimentControlViewModelType, &control);
    for (const QUuid& id : LiveIds()) {
        ViewModelBase* viewModel = FindViewModel(id);
        if (viewModel == nullptr || viewModel->IsPersistent())
            continue;
        std::unique_ptr<ViewModelBase> removed = TakeViewModel(viewModel);
        if (control != nullptr)
            control->OnViewModelDeleted(*removed);
        removed->PrepareForReset();
        if (removed.get() == control)
            control = nullptr;
        removed.reset();
    }
}

void ViewModelHandler::ResetViewModels()
{
    ForEachLiveViewModel(LiveIds(), [](ViewModelBase& viewModel) { viewModel.OnSubsystemReset(); });
}

void ViewModelHandler::SaveViewModels(QDomElement& viewModels) const
{
    QDomDocument document = viewModels.ownerDocument();
    for (const auto& viewModel : m_viewModels) {
        if (!viewModel->IsSaveable())
            continue;
        QDomElement element = document.createElement(kViewModelElement);
        element.setAttribute(kTypeAttribute, QString::number(viewModel->GetType()));
        element.setAttribute(kIdAttribute, viewModel->GetID().toString(QUuid::WithBraces));
        viewModel->SaveToXml(element);
        viewModels.appendChild(element);
    }
}

void ViewModelHandler::LoadViewModels(const QDomElement& viewModels)
{
    LoadingViewModelsScope loading;
    for (QDomElement element = viewModels.firstChildElement(kViewModelElement); !element.isNull();
         element = element.nextSiblingElement(kViewModelElement)) {
        const QString idText = element.attribute(kIdAttribute);
        QUuid id = HandlerParams::ParseEuid(idText.toStdString());
        // A text that is not an id names no view model, like an empty one.
        if (id.isNull() || FindViewModel(id) != nullptr)
            continue;
        ViewModelBase* created = CreateViewModel(ReadViewModelType(element), id);
        if (created == nullptr)
            continue;
        created->LoadFromXml(element);
        NotifyCreated(*created);
    }
}

void ViewModelHandler::LoadViewModelsWithInstance(const QDomElement& viewModels)
{
    Instance()->LoadViewModels(viewModels);
}

QDomElement ViewModelHandler::FindViewModelsElement(const QDomDocument& document)
{
    const QDomElement root = document.documentElement();
    const QDomElement workbook = root.firstChildElement(kWorkbookElement);
    return (workbook.isNull() ? root : workbook).firstChildElement(kViewModelsElement);
}

bool ViewModelHandler::IsLoadingViewModels()
{
    return g_loadingViewModels;
}
