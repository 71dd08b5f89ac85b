#pragma once

#include "data/adapters/ZDataAdapter.h"

// What the preview adapters with a head share: the column they present
// starts with the first head values of the upstream column, and their block
// reads fill that head alike.
class ZPreviewAdapter : public ZDataAdapter {
public:
    unsigned GetHead() const { return m_head; }

protected:
    ZPreviewAdapter(qint32 rank, unsigned head) : ZDataAdapter(rank), m_head(head) {}

    // Reads the head values first..first+due-1 into out with the upstream
    // block read, each pending value as an empty one, then pads with empty
    // values up to due. An upstream error is answered with out emptied.
    template <class Value>
    ZDataResultCode ReadHead(ZDataResultCode (ZData::IDataRead::*read)(unsigned, unsigned&, QVector<Value>&) const,
                               unsigned first, unsigned due, QVector<Value>& out) const;

    // The upstream's read of one value of the value type.
    ZDataResultCode ReadUpstream(unsigned index, ZDataValue& out) const
    {
        return ZDataAdapter::GetDependentValue(index, out);
    }
    ZDataResultCode ReadUpstream(unsigned index, ZStringDataValue& out) const
    {
        return ZDataAdapter::GetDependentValueText(index, out);
    }

    static bool IsPending(quint32 attributes) { return (attributes & ZDataValue::Pending) != 0; }

    unsigned m_head;
};

template <class Value>
ZDataResultCode ZPreviewAdapter::ReadHead(
    ZDataResultCode (ZData::IDataRead::*read)(unsigned, unsigned&, QVector<Value>&) const, unsigned first,
    unsigned due, QVector<Value>& out) const
{
    unsigned delivered = due;
    const ZDataResultCode code = Forward(read, first, delivered, out);
    if (code != ZDataResultCode::NoError) {
        out.clear();
        return code;
    }
    for (Value& value : out) {
        if (IsPending(value.GetAttributes()))
            value = Value();
    }
    if (static_cast<unsigned>(out.size()) > due)
        out.resize(static_cast<int>(due));
    while (static_cast<unsigned>(out.size()) < due)
        out.append(Value());
    return ZDataResultCode::NoError;
}
