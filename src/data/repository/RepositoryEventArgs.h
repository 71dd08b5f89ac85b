#pragma once

#include "core/events/ZEventArgs.h"

namespace ZData {

class IDataSource;

// A column joined the repository.
class ZDataSourceEventArgs : public ZEventArgs {
public:
    explicit ZDataSourceEventArgs(IDataSource* added) : source(added) {}

    IDataSource* source;
};

// The repository's one error report; code 1 says that a column asked for it.
class RepositoryErrorEventArgs : public ZEventArgs {
public:
    explicit RepositoryErrorEventArgs(int errorCode) : code(errorCode) {}

    int code;
};

}  // namespace ZData

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ZData {

// One column took over from another.
class ZDataSourceReplacedEventArgs : public ZEventArgs {
public:
    ZDataSourceReplacedEventArgs(const QUuid& oldSource, const QUuid& newSource, int replaceFlag,
                                 const QString& newLongName)
        : oldId(oldSource), newId(newSource), flag(replaceFlag), longName(newLongName)
    {
    }

    QUuid oldId;
    QUuid newId;
    int flag;
    QString longName;
};

}  // namespace ZData
