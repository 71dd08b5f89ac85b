/*
 * Passes a named page event to the script sink, with the experiment-control view model's id as
 * sender; without a registry the event is dropped.
 */
#include "app/engine/EnginePageEvents.h"

#include "app/bridge/IJavascriptSink.h"
#include "app/viewmodels/ViewModelHandler.h"

#include <QtCore/QUuid>

void RaiseEnginePageEvent(const char* name, const std::string& body)
{
    ViewModelHandler* registry = ViewModelHandler::Instance();
    if (registry == nullptr)
        return;
    const QUuid sender = registry->GetExperimentControlViewModelID();
    IJavascriptSink::NotifyEvent(sender.toString(QUuid::WithBraces).toStdString(), name, body);
}
