#pragma once

#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

#include <memory>
#include <utility>

// What an edit transaction keeps to undo or replay its change; each kind of
// transaction has its own form.
class ZDataSetTransactionPayload {
public:
    virtual ~ZDataSetTransactionPayload() = default;
};

// One undoable edit of a data set, kept by the data set, oldest first.
class ZDataSetTransaction {
public:
    enum Type : qint32 { Deletion = 0, Exclusion = 1, Offset = 2 };

    ZDataSetTransaction(qint32 type, const QUuid& id, std::unique_ptr<ZDataSetTransactionPayload> payload)
        : m_type(type), m_id(id), m_payload(std::move(payload))
    {
    }

    qint32 GetType() const { return m_type; }
    const QUuid& GetID() const { return m_id; }
    ZDataSetTransactionPayload* GetPayload() const { return m_payload.get(); }

private:
    qint32 m_type;
    QUuid m_id;
    std::unique_ptr<ZDataSetTransactionPayload> m_payload;
};
