#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ZData {

// The holder of a bundle: a view model, a calculated column, a condition,
// the soft trigger, the exporter or another bundle.
class IDataBundleOwner {
public:
    // The owner's class name as text.
    virtual QString GetOwnerName() = 0;
    // False for every owner; the two-dimensional kind asks before it adds a
    // time-offset adapter.
    virtual bool OwnerOptionA() = 0;
    // Whether inputs may be re-bound to the replacement of the column with
    // that EUID.
    virtual bool OwnerOptionB(const QUuid& euid) = 0;

protected:
    ~IDataBundleOwner() = default;
};

}  // namespace ZData
