#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <vector>

namespace SelectionTests {

// One event a set or a scope raised.
struct SelectionEvent {
    QString kind;  // "added", "updated", "activation" or "removed"
    ZSelection selection;
    ZSelection previous;
    ZSelectionSummary summary;
};

// Records the four selection events of a set or a scope while it lives.
template <class Publisher>
class SelectionEventLog final : public ZEventHandlerHost {
public:
    explicit SelectionEventLog(Publisher& publisher)
    {
        publisher.SelectionAdded.AddHandler(Plain(&SelectionEventLog::OnAdded));
        publisher.SelectionUpdated.AddHandler(
            ZTwoArgDelegate<SelectionEventLog, SelectionEventLog, Publisher&, ZData::ZSelectionUpdatedEventArgs&>(
                this, &SelectionEventLog::OnUpdated));
        publisher.SelectionActivationChanged.AddHandler(Plain(&SelectionEventLog::OnActivation));
        publisher.SelectionRemoved.AddHandler(Plain(&SelectionEventLog::OnRemoved));
    }

    QStringList Kinds() const
    {
        QStringList kinds;
        for (const SelectionEvent& event : events)
            kinds.append(event.kind);
        return kinds;
    }

    std::vector<SelectionEvent> events;

private:
    using PlainDelegate =
        ZTwoArgDelegate<SelectionEventLog, SelectionEventLog, Publisher&, ZData::ZSelectionEventArgs&>;
    PlainDelegate Plain(void (SelectionEventLog::*method)(Publisher&, ZData::ZSelectionEventArgs&))
    {
        return PlainDelegate(this, method);
    }
    void Note(const char* kind, const ZData::ZSelectionEventArgs& args, const ZSelectionSummary& summary = {})
    {
        events.push_back({QString::fromLatin1(kind), args.selection, args.previous, summary});
    }
    void OnAdded(Publisher&, ZData::ZSelectionEventArgs& args) { Note("added", args); }
    void OnUpdated(Publisher&, ZData::ZSelectionUpdatedEventArgs& args) { Note("updated", args, args.summary); }
    void OnActivation(Publisher&, ZData::ZSelectionEventArgs& args) { Note("activation", args); }
    void OnRemoved(Publisher&, ZData::ZSelectionEventArgs& args) { Note("removed", args); }
};

// A selection of a fresh id on the token with rows first..last.
ZSelection RowSelection(const ZDataToken& token, quint32 first, quint32 last);
// A selection of a fresh id on the token over the values low..high.
ZSelection ValueSelection(const ZDataToken& token, double low, double high);
// An internal row run of the parent.
ZSelection RunOf(const ZSelection& parent, quint32 first, quint32 last);
// A number carrying extra attribute bits.
ZDataValue Flagged(double value, quint32 bits);
ZDataToken SomeToken();

}  // namespace SelectionTests
