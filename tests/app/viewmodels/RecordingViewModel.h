#pragma once

#include "app/viewmodels/ViewModelBase.h"
#include "app/viewmodels/ViewModelHandler.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace ViewModelTestSupport {

// The value of a JSON text; null for a text that is not JSON, which no
// expected value of a test is.
inline JsonValue JsonOf(const std::string& text)
{
    JsonValue value;
    return ReadJson(text, value) == JsonReadError::None ? value : JsonValue();
}

// Type codes no built-in view model uses.
constexpr int kRecordingType = 1000;
constexpr int kUnsavedType = 1001;
constexpr int kPersistentControlType = 1007;
constexpr int kThrowingLoadType = 1002;
constexpr int kSingleType = 1003;

// What the test view models were told, in order, each line naming the view
// model by its label: "g1 created g2", "g1 deleted g2", "g2 prepared",
// "g2 loaded <Note text> while loading", "g2 reset", "g2 destroyed".
struct NoticeLog {
    QStringList lines;
};

// A view model that records every registry notice; answers a request by
// echoing its "Function" in {"ReturnValue": …}. Its label is the text of its
// id's first group, enough to tell view models apart in a log.
class RecordingViewModel : public ViewModelBase {
public:
    RecordingViewModel(const QUuid& id, int type, std::shared_ptr<NoticeLog> log, bool saveable = true)
        : ViewModelBase(id, type), m_log(std::move(log))
    {
        SetSaveable(saveable);
    }
    ~RecordingViewModel() override { m_log->lines << Label() + " destroyed"; }

    static QString LabelOf(const ViewModelBase& viewModel)
    {
        return viewModel.GetID().toString(QUuid::WithoutBraces).left(8);
    }
    QString Label() const { return LabelOf(*this); }

    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override
    {
        const auto function = params.find("Function");
        if (function != params.end())
            reply.result = JsonObject{{"ReturnValue", function->second}};
    }
    void SaveToXml(QDomElement& element) override
    {
        QDomElement note = element.ownerDocument().createElement(QStringLiteral("Note"));
        note.appendChild(element.ownerDocument().createTextNode(QStringLiteral("saved by ") + Label()));
        element.appendChild(note);
    }
    void LoadFromXml(const QDomElement& element) override
    {
        if (GetType() == kThrowingLoadType)
            throw std::runtime_error("a load that fails");
        m_log->lines << Label() + " loaded " + element.firstChildElement(QStringLiteral("Note")).text() +
                            (ViewModelHandler::IsLoadingViewModels() ? " while loading" : "");
    }
    void OnViewModelCreated(ViewModelBase& created) override
    {
        m_log->lines << Label() + " created " + LabelOf(created);
    }
    void OnViewModelDeleted(ViewModelBase& deleted) override
    {
        m_log->lines << Label() + " deleted " + LabelOf(deleted);
    }
    void PrepareForReset() override { m_log->lines << Label() + " prepared"; }
    void OnSubsystemReset() override { m_log->lines << Label() + " reset"; }

    using ViewModelBase::IsControlActive;
    using ViewModelBase::IsManualRecordingActive;

private:
    // Shared: a persistent view model may outlive the test that made it.
    std::shared_ptr<NoticeLog> m_log;
};

// A workbook document's empty "ViewModels" element, under "Workbook" under
// the root, ready for a save.
inline QDomElement NewWorkbookViewModels(QDomDocument& document)
{
    QDomElement root = document.createElement(QStringLiteral("Root"));
    document.appendChild(root);
    QDomElement workbook = document.createElement(QStringLiteral("Workbook"));
    root.appendChild(workbook);
    QDomElement viewModels = document.createElement(QStringLiteral("ViewModels"));
    workbook.appendChild(viewModels);
    return viewModels;
}

// Registers the test types: kRecordingType saveable, kUnsavedType not,
// kPersistentControlType an experiment control (type 7, persistent from its
// creation), kThrowingLoadType one whose load throws, kSingleType one of
// which at most one lives.
inline void RegisterRecordingFactories(ViewModelHandler& registry, const std::shared_ptr<NoticeLog>& log)
{
    registry.RegisterFactory(kRecordingType, {[log](const QUuid& id) {
                                 return std::make_unique<RecordingViewModel>(id, kRecordingType, log);
                             }});
    registry.RegisterFactory(kUnsavedType, {[log](const QUuid& id) {
                                 return std::make_unique<RecordingViewModel>(id, kUnsavedType, log, false);
                             }});
    registry.RegisterFactory(kThrowingLoadType, {[log](const QUuid& id) {
                                 return std::make_unique<RecordingViewModel>(id, kThrowingLoadType, log);
                             }});
    registry.RegisterFactory(
        kPersistentControlType,
        {[log](const QUuid& id) {
             auto control = std::make_unique<RecordingViewModel>(
                 id, ViewModelHandler::kExperimentControlViewModelType, log, false);
             control->SetPersistent(true);
             return control;
         }});
    registry.RegisterFactory(kSingleType, {[log](const QUuid& id) {
                                               return std::make_unique<RecordingViewModel>(id, kSingleType, log);
                                           },
                                           true});
}

}  // namespace ViewModelTestSupport
