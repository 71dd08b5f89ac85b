#pragma once

#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QVector>
#include <QtXml/QDomElement>

// The member ranges of the numbered groups of one section of datasheets.xml
// (SensorGroups or InterfaceGroups). A group is read from the document at its
// first query and kept; a group that is missing, empty or malformed is not
// kept, so every later query looks for it again. Only sensor groups report
// their problems.
class DatasheetGroupCache {
public:
    enum class Kind { Sensor, Interface };

    explicit DatasheetGroupCache(Kind kind);

    // Forgets every group and reads them from now on from section (the
    // SensorGroups or InterfaceGroups element of a new document).
    void Reset(const QDomElement& section);
    // Whether id lies in one of the ranges of the group.
    bool Contains(int group, int id);

private:
    // Inclusive (low, high) ranges in the order of the member list.
    using Ranges = QVector<QPair<int, int>>;

    bool ReadGroup(int group, Ranges& ranges) const;
    bool ReadItem(const QString& item, int group, int index, Ranges& ranges) const;

    Kind m_kind;
    QDomElement m_section;
    QHash<int, Ranges> m_groups;
};
