#pragma once

#include <QtCore/QUuid>

// A column's dependency on another column, for example a calculation on one
// of its inputs. The field names are those of its XML attributes.
struct ZDataSourceRelationship {
    int RelationshipType = -1;
    // The related column's data-source type.
    int RelationshipDataSourceType = -1;
    // The related column's EUID.
    QUuid RelationshipDataSourceID;

    bool operator==(const ZDataSourceRelationship& other) const = default;
};
