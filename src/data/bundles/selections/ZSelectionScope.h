#pragma once

#include "core/events/ZEvent.h"
#include "core/support/ISavable.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"

#include <QtCore/QUuid>

// The selections of the bundles of one display: the manager relays the
// updates, activation changes and removals of the scope's sets here, so that
// a selection made in one view shows in the others. SelectionAdded is never
// raised; a scope saves nothing.
class ZSelectionScope : public ISavable {
public:
    explicit ZSelectionScope(const QUuid& id) : m_id(id) {}

    const QUuid& GetId() const { return m_id; }

    void SaveToXml(QDomElement&) const override {}
    bool LoadFromXml(const QDomElement&) override { return true; }

    ZEvent<ZSelectionScope&, ZData::ZSelectionEventArgs&> SelectionAdded;
    ZEvent<ZSelectionScope&, ZData::ZSelectionUpdatedEventArgs&> SelectionUpdated;
    ZEvent<ZSelectionScope&, ZData::ZSelectionEventArgs&> SelectionActivationChanged;
    ZEvent<ZSelectionScope&, ZData::ZSelectionEventArgs&> SelectionRemoved;

private:
    QUuid m_id;
};
