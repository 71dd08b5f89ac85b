#pragma once

#include <QtCore/QList>
#include <QtCore/QtGlobal>

// A node of the shape a caller wants a data summary in: its kind says what
// the repository lists at that place (1 the root; 2 to 30 sensors, groups,
// data sources, data sets, parameters and group headers), its children what
// it lists under each entry. Owns its children.
class ZDataSummaryDefinition {
public:
    static constexpr qint32 RootKind = 1;
    static constexpr qint32 DataSourceKind = 11;
    static constexpr qint32 FirstChildKind = 2;
    static constexpr qint32 LastChildKind = 30;

    explicit ZDataSummaryDefinition(qint32 kind = RootKind) : m_kind(kind) {}
    ZDataSummaryDefinition(const ZDataSummaryDefinition&) = delete;
    ZDataSummaryDefinition& operator=(const ZDataSummaryDefinition&) = delete;
    virtual ~ZDataSummaryDefinition();

    qint32 GetKind() const { return m_kind; }
    // Deletes the children.
    virtual void Clear();
    // Takes ownership; null is ignored. Returns the child.
    virtual ZDataSummaryDefinition* AddChild(ZDataSummaryDefinition* child);
    // Appends a new child of a kind from 2 to 30 and returns it; null for
    // other kinds.
    virtual ZDataSummaryDefinition* AddChild(qint32 kind);
    // Inserts a new plain child of a kind from 2 to 30 before the child at
    // the index and returns it; null for other kinds and for an index that
    // names no child (appending is AddChild's).
    virtual ZDataSummaryDefinition* InsertChild(int index, qint32 kind);
    // Null past the end.
    virtual ZDataSummaryDefinition* GetChild(int index) const;
    int GetChildCount() const { return m_children.size(); }

private:
    qint32 m_kind;
    QList<ZDataSummaryDefinition*> m_children;
};
