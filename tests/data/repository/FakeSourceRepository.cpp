/*
 * Keeps a table of registered sources by id and turns the notices it receives, by direct call or
 * through its own event, into lines of the caller's log.
 */
#include "data/repository/FakeSourceRepository.h"

#include <gtest/gtest.h>

#include "core/events/ZDelegate.h"
#include "data/sources/IDataSource.h"

namespace TestSupport {

FakeSourceRepository::FakeSourceRepository(QStringList& log) : m_log(log)
{
    // Subscribes to its own event, so a notice raised on this repository lands in the same log as
    // the direct calls.
    DataSourceGenericTypeUnitChanged.AddHandler(
        ZTwoArgDelegate<FakeSourceRepository, FakeSourceRepository, ZData::IRepository&,
                        ZData::ZDataSourceGenericTypeUnitChangedArgs&>(
            this, &FakeSourceRepository::OnGenericTypeUnitChanged));
}

void FakeSourceRepository::Register(ZData::IDataSource& source)
{
    // Only the pointer is kept, so a source must stay alive while it is registered; a second
    // source with the same id replaces the first.
    m_sources.insert(source.GetEUID(), &source);
}

void FakeSourceRepository::Unregister(const ZData::IDataSource& source)
{
    m_sources.remove(source.GetEUID());
}

QString FakeSourceRepository::GetCalibrationRunName() const
{
    return QStringLiteral("!CalibrationRun!");
}

ZData::IDataSource* FakeSourceRepository::GetDataSource(const QUuid& euid) const
{
    return m_sources.value(euid, nullptr);
}

void FakeSourceRepository::OnLongNameChanged(ZDataSource* source, const QString& oldName, const QString& newName)
{
    lastRenamedSource = source;
    // Both names are filled in by one call, so a "%2" inside the old name is not taken for a
    // placeholder.
    m_log << QStringLiteral("OnLongNameChanged(%1,%2)").arg(oldName, newName);
}

void FakeSourceRepository::OnSymbolNameChanged()
{
    m_log << QStringLiteral("OnSymbolNameChanged");
}

void FakeSourceRepository::OnGenericTypeUnitChanged(ZData::IRepository& sender,
                                                    ZData::ZDataSourceGenericTypeUnitChangedArgs& args)
{
    EXPECT_EQ(&sender, static_cast<ZData::IRepository*>(this));
    EXPECT_NE(args.source, nullptr);
    m_log << QStringLiteral("GenericTypeUnitChanged(%1,%2)").arg(args.oldGenericType).arg(args.oldBaseUnit);
}

}  // namespace TestSupport
