/*
 * Checks that RepositoryPrintLookups answers from the column registered in the repository, and
 * that its lookups return false for an unknown id or without a repository.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "core/text/ZNumberFormatter.h"
#include "data/calculator/printers/RepositoryPrintLookups.h"
#include "data/repository/FakeSourceRepository.h"
#include "data/sources/DataSourceTestColumn.h"
#include "support/TestLocale.h"

namespace CalculatorTest {
namespace {

TEST(RepositoryPrintLookups, AnswersFromTheColumnsTheRepositoryHolds)
{
    TestSupport::TestLocale locale;
    QStringList log;
    TestSupport::FakeSourceRepository repository(log);
    TestSupport::TestColumn column;
    repository.Register(column);
    const RepositoryPrintLookups lookups(&repository);

    // The stale entry shows that the list is replaced, not extended: an appended result would have
    // one unit too many for the size check.
    QList<UnitWithName> units{UnitWithName{99, QStringLiteral("stale")}};
    EXPECT_TRUE(lookups.GetCompatibleUnits(column.GetEUID(), units));
    QList<UnitWithName> expected = column.GetCompatibleUnits();
    ASSERT_EQ(units.size(), expected.size());
    for (int i = 0; i < units.size(); ++i)
        EXPECT_EQ(units[i].unit, expected[i].unit);

    QString text;
    EXPECT_TRUE(lookups.FormatValueLikeSource(column.GetEUID(), 2.5, text));
    ZNumberFormatter formatter = column.GetNumberFormatter();
    EXPECT_EQ(text, formatter.GetText(2.5));
    // The expected text comes from the column's own formatter, so two empty texts would also be
    // equal; this rules that out.
    EXPECT_FALSE(text.isEmpty());

    const QUuid unknown = QUuid::createUuid();
    EXPECT_FALSE(lookups.GetCompatibleUnits(unknown, units));
    EXPECT_FALSE(lookups.FormatValueLikeSource(unknown, 2.5, text));
    EXPECT_FALSE(lookups.GetDataSetDisplayName(column.GetEUID(), 13, 1, text)) << "the column keeps no data sets";
    EXPECT_TRUE(lookups.GetDisplayText(0).isEmpty());

    const RepositoryPrintLookups none(nullptr);
    EXPECT_FALSE(none.GetCompatibleUnits(column.GetEUID(), units));
    EXPECT_FALSE(none.GetDataSetDisplayName(column.GetEUID(), 13, 1, text));
    EXPECT_FALSE(none.FormatValueLikeSource(column.GetEUID(), 1.0, text));
    // The column is declared after the repository and is destroyed before it, so it is taken out
    // of the repository while both still exist.
    repository.Unregister(column);
}

}  // namespace
}  // namespace CalculatorTest
