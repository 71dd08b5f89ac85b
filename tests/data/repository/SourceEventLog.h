/*
 * Turns a repository's source events into lines of text, so that a test can compare a whole
 * sequence of events with one string list. The constructor binds one handler to each of three
 * events. The handlers share only that list and append to it, so lines stand in the order in which
 * the handlers were called.
 */
#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/repository/IRepository.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSourceEventArgs.h"

#include <QtCore/QStringList>

namespace TestSupport {

// The repository's source events as text, in order: "added <type>",
// "deleted <type> <kept for undelete>", "undeleted <type>".
class SourceEventLog final : public ZEventHandlerHost {
public:
    // Events raised before construction leave no line, so the moment a test makes the log decides
    // what it sees.
    explicit SourceEventLog(ZData::IRepository& repository)
    {
        repository.DataSourceAdded.AddHandler(
            ZTwoArgDelegate<SourceEventLog, SourceEventLog, ZData::IRepository&, ZData::ZDataSourceEventArgs&>(
                this, &SourceEventLog::OnAdded));
        repository.DataSourceDeleted.AddHandler(
            ZTwoArgDelegate<SourceEventLog, SourceEventLog, ZData::IRepository&,
                            ZData::ZDataSourceDeletedEventArgs&>(this, &SourceEventLog::OnDeleted));
        repository.DataSourceUndeleted.AddHandler(
            ZTwoArgDelegate<SourceEventLog, SourceEventLog, ZData::IRepository&,
                            ZData::ZDataSourceUndeletedEventArgs&>(this, &SourceEventLog::OnUndeleted));
    }

    QStringList lines;

private:
    void OnAdded(ZData::IRepository&, ZData::ZDataSourceEventArgs& args)
    {
        lines << QStringLiteral("added %1").arg(args.source->GetDataSourceType());
    }
    void OnDeleted(ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs& args)
    {
        // Each arg call fills the lowest marker left, the type first and then the flag; a bool
        // flag is written as 1 or 0.
        lines << QStringLiteral("deleted %1 %2").arg(args.source->GetDataSourceType()).arg(args.keptForUndelete);
    }
    void OnUndeleted(ZData::IRepository&, ZData::ZDataSourceUndeletedEventArgs& args)
    {
        lines << QStringLiteral("undeleted %1").arg(args.source->GetDataSourceType());
    }
};

}  // namespace TestSupport
