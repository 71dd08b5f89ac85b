#pragma once

#include <QtCore/QList>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

namespace ZData {

class IDataInfo;

// An index filter that a data set's users set and read back. The data set
// only keeps it: none of its reads applies it.
class IDataReadFilter {
public:
    // Deletes the data set.
    virtual ~IDataReadFilter() = default;

    virtual IDataInfo* GetDataInfo() = 0;
    // Mode 0 is no filter; any other mode is the user's own code.
    virtual bool IsFilterActive() const = 0;
    virtual qint32 GetFilterMode() const = 0;
    virtual void SetFilter(qint32 mode, const QList<int>& indices) = 0;
    // Answers the mode.
    virtual qint32 GetFilterIndices(QList<int>& indices) const = 0;
    virtual void SetFilter(qint32 mode, const QVector<int>& indices) = 0;
    virtual qint32 GetFilterIndices(QVector<int>& indices) const = 0;
    virtual void ClearFilter() = 0;
};

}  // namespace ZData
