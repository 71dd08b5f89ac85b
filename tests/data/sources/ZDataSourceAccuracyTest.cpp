/*
 * Pins down how a data source stores its accuracy settings and when it raises ErrorChanged for
 * them. Values for types 1 and 2 have places of their own, a further place holds the last value
 * set with whatever type, and type 0 reads the default accuracy as its minimum. The tests set
 * values through the interface or the column, read them back by type, and count the notices that
 * the attached event log wrote.
 */
#include <gtest/gtest.h>

#include "data/sources/DataSourceTestColumn.h"

namespace {

using TestSupport::Lines;
using TestSupport::TestColumn;

class DataSourceAccuracyTest : public testing::Test {
protected:
    // The event log is built from the column and the list, so both are declared before it and are
    // destroyed after it.
    QStringList log;
    TestColumn column;
    TestSupport::DataSourceEventLog events{column, log};
    ZData::IDataSource& face = column;

    // Counts the lines that are exactly "ErrorChanged"; lines of other events do not add to it.
    int Notices() const { return int(log.count(QStringLiteral("ErrorChanged"))); }
};

TEST_F(DataSourceAccuracyTest, EachTypeReadsItsOwnValues)
{
    // The order of the setters matters. Type 7 comes last, so its 3.0 and 3.5 are the last values
    // set, and types 3 and -1, which were never set, read them.
    face.SetDefaultAccuracy(0.5);
    face.SetMinAccuracy(1.0, 1);
    face.SetMaxAccuracy(1.5, 1);
    face.SetMinAccuracy(2.0, 2);
    face.SetMaxAccuracy(2.5, 2);
    face.SetMinAccuracy(3.0, 7);
    face.SetMaxAccuracy(3.5, 7);
    const struct {
        int type;
        double min;
        double max;
    } cases[] = {
        {0, 0.5, 3.5},  // the default accuracy; the maximum is the last one set
        {1, 1.0, 1.5},
        {2, 2.0, 2.5},
        {3, 3.0, 3.5},
        {-1, 3.0, 3.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        EXPECT_EQ(face.GetMinAccuracy(c.type), c.min);
        EXPECT_EQ(face.GetMaxAccuracy(c.type), c.max);
    }
}

// A setter notices a change against the stored value of types 1 and 2, and
// against 0 for any other type, whatever the last value was.
TEST_F(DataSourceAccuracyTest, AccuracySettersNoticeChangesAgainstTheirTypesValue)
{
    // With type 0, setting 4.0 twice gives a notice the second time too, because 4.0 is compared
    // with 0 and not with the stored 4.0. Going from 4.0 to 0.0 gives none, although the value did
    // change.
    const struct {
        const char* what;
        double preset;  // set first with the same setter and type
        double value;
        int type;
        bool notice;
    } cases[] = {
        {"type 1 changed", 1.0, 2.0, 1, true},
        {"type 1 same", 1.0, 1.0, 1, false},
        {"type 2 changed", 1.0, 2.0, 2, true},
        {"type 2 same", 1.0, 1.0, 2, false},
        {"type 0 not zero", 4.0, 4.0, 0, true},
        {"type 0 zero", 4.0, 0.0, 0, false},
        {"type 3 not zero", 4.0, 4.0, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool maximum : {false, true}) {
            // A new column for each setter and case, so no stored value carries over from one to
            // the next.
            TestColumn subject;
            QStringList subjectLog;
            TestSupport::DataSourceEventLog subjectEvents(subject, subjectLog);
            const auto set = [&](double value) {
                maximum ? subject.SetMaxAccuracy(value, c.type) : subject.SetMinAccuracy(value, c.type);
            };
            set(c.preset);
            // Drops the notice that the preset itself may have raised.
            subjectLog.clear();
            set(c.value);
            EXPECT_EQ(Lines(subjectLog), c.notice ? "ErrorChanged" : "") << (maximum ? "maximum" : "minimum");
            // Type 99 has no place of its own and reads the last value set. The value is thus
            // shown to be stored even where no notice was given.
            const double last = maximum ? subject.GetMaxAccuracy(99) : subject.GetMinAccuracy(99);
            EXPECT_EQ(last, c.value);
        }
    }
}

TEST_F(DataSourceAccuracyTest, MinimumOfTypeZeroIsTheDefaultAccuracyNotTheValueSet)
{
    // The 0.25 lands only in the place of the last value, where type 5 finds it. Type 0 goes on
    // reading the default accuracy, still at its initial 1e-6.
    face.SetMinAccuracy(0.25, 0);
    EXPECT_EQ(face.GetMinAccuracy(0), 1e-6);
    EXPECT_EQ(face.GetMinAccuracy(5), 0.25);
}

TEST_F(DataSourceAccuracyTest, DefaultAccuracyAndTypeNoticeOnlyChanges)
{
    // These are the values a new column starts with, so setting them changes nothing.
    face.SetDefaultAccuracy(1e-6);
    face.SetAccuracyType(0);
    EXPECT_EQ(Notices(), 0);
    face.SetDefaultAccuracy(0.01);
    face.SetAccuracyType(2);
    EXPECT_EQ(Notices(), 2);
    EXPECT_EQ(face.GetDefaultAccuracy(), 0.01);
    EXPECT_EQ(face.GetAccuracyType(), 2);
}

TEST_F(DataSourceAccuracyTest, ReferencesNoticeChangesOfColumnDataSetOrUnit)
{
    const QUuid column1 = QUuid::createUuid();
    const QUuid dataSet = QUuid::createUuid();
    const ZDataToken base(column1, dataSet, 1000, 256);
    const struct {
        const char* what;
        ZDataToken reference;
        bool notice;
    } cases[] = {
        {"same", base, false},
        {"only the type differs", ZDataToken(column1, dataSet, 1007, 256), false},
        {"other column", ZDataToken(QUuid::createUuid(), dataSet, 1000, 256), true},
        {"other data set", ZDataToken(column1, QUuid(), 1000, 256), true},
        {"other unit", ZDataToken(column1, dataSet, 1000, 257), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool maximum : {false, true}) {
            // Going back to the base reference makes each case independent of the one before. The
            // notice this can raise is cleared before the setter under test runs.
            maximum ? face.SetMaxAccuracyReference(base) : face.SetMinAccuracyReference(base);
            log.clear();
            maximum ? face.SetMaxAccuracyReference(c.reference) : face.SetMinAccuracyReference(c.reference);
            EXPECT_EQ(Notices(), c.notice ? 1 : 0);
            const ZDataToken stored = maximum ? face.GetMaxAccuracyReference() : face.GetMinAccuracyReference();
            EXPECT_EQ(stored.GetDataSourceType(), c.reference.GetDataSourceType());  // always stored
        }
    }
}

TEST_F(DataSourceAccuracyTest, ExperimentalConstantsNeverNoticeAccuracyChanges)
{
    TestColumn constant(ZDataSourceType::ExperimentalConstant);
    // The constant writes to the same list as the fixture's column, so the empty log at the end
    // covers both.
    TestSupport::DataSourceEventLog constantEvents(constant, log);
    constant.SetDefaultAccuracy(0.5);
    constant.SetAccuracyType(1);
    constant.SetMinAccuracy(1.0, 1);
    constant.SetMaxAccuracyReference(ZDataToken(QUuid::createUuid(), QUuid(), 1000, 256));
    constant.NotifyAccuracyChanged();
    // The fixture's column still has its defaults, so the copy takes the 0.5 set above back to
    // 1e-6, again without a notice.
    constant.CopyAccuracySettings(column);
    EXPECT_EQ(Lines(log), "");
    EXPECT_EQ(constant.GetDefaultAccuracy(), 1e-6);  // copied all the same
}

TEST_F(DataSourceAccuracyTest, DisplayRangeChangesWithoutNotice)
{
    face.SetDefaultMinimumDisplayValue(-5.0);
    face.SetDefaultMaximumDisplayValue(50.0);
    EXPECT_EQ(face.GetDefaultMinimumDisplayValue(), -5.0);
    EXPECT_EQ(face.GetDefaultMaximumDisplayValue(), 50.0);
    // Compares the whole log rather than counting notices, so an event of another kind would fail
    // here too.
    EXPECT_EQ(Lines(log), "");
}

// The reset sets the values of types 1 and 2 to 0 but leaves the place of the last value alone.
// Type 9 therefore still reads the minimum 1.0 and the maximum 2.0 set before it.
TEST_F(DataSourceAccuracyTest, ResetRestoresDefaultsButKeepsTheLastValuesSet)
{
    ZNumberFormatter formatter = face.GetNumberFormatter();
    formatter.SetFixedDecimals(6);
    formatter.SetOutputFormatMode(ZNumberFormatter::kFixedDecimals);
    face.SetNumberFormatter(formatter);
    face.SetDefaultMinimumDisplayValue(-5.0);
    face.SetDefaultMaximumDisplayValue(50.0);
    face.SetDefaultAccuracy(0.5);
    face.SetAccuracyType(3);
    face.SetMinAccuracy(1.0, 1);
    face.SetMaxAccuracy(2.0, 2);
    face.SetMinAccuracyReference(ZDataToken(QUuid::createUuid(), QUuid(), 1000, 256));
    // The setup raised events of its own; from here the log shows only what the reset raises,
    // which is nothing, not even for the formatter whose decimals go from 6 to 2.
    log.clear();

    face.ResetAccuracyDefaults();
    EXPECT_EQ(Lines(log), "");
    EXPECT_EQ(face.GetDefaultMinimumDisplayValue(), 0.0);
    EXPECT_EQ(face.GetDefaultMaximumDisplayValue(), 10.0);
    EXPECT_EQ(face.GetDefaultAccuracy(), 1e-6);
    EXPECT_EQ(face.GetAccuracyType(), 0);
    EXPECT_EQ(face.GetMinAccuracy(1), 0.0);
    EXPECT_EQ(face.GetMaxAccuracy(2), 0.0);
    EXPECT_EQ(face.GetMinAccuracy(9), 1.0);
    EXPECT_EQ(face.GetMaxAccuracy(9), 2.0);
    EXPECT_TRUE(face.GetMinAccuracyReference().GetEUID().isNull());
    EXPECT_EQ(face.GetNumberFormatter().GetFixedDecimals(), 2);
    EXPECT_EQ(face.GetNumberFormatter().GetOutputFormatMode(), ZNumberFormatter::kFixedDecimals);
}

TEST_F(DataSourceAccuracyTest, CopyingAccuracyTakesEverySettingWithOneNotice)
{
    TestColumn from;
    from.SetDefaultAccuracy(0.5);
    from.SetAccuracyType(2);
    from.SetMinAccuracy(1.0, 1);
    from.SetMaxAccuracy(1.5, 1);
    from.SetMinAccuracy(2.0, 2);
    from.SetMaxAccuracy(2.5, 2);
    from.SetDefaultMinimumDisplayValue(-1.0);
    from.SetDefaultMaximumDisplayValue(1.0);
    const ZDataToken reference(QUuid::createUuid(), QUuid::createUuid(), 1000, 256);
    from.SetMaxAccuracyReference(reference);

    column.CopyAccuracySettings(from);
    EXPECT_EQ(Notices(), 1);
    // These four types reach every place a value can come from: the default accuracy, types 1 and
    // 2, and the last value set.
    for (const int type : {0, 1, 2, 7}) {
        EXPECT_EQ(face.GetMinAccuracy(type), from.GetMinAccuracy(type)) << type;
        EXPECT_EQ(face.GetMaxAccuracy(type), from.GetMaxAccuracy(type)) << type;
    }
    EXPECT_EQ(face.GetAccuracyType(), 2);
    EXPECT_EQ(face.GetDefaultMinimumDisplayValue(), -1.0);
    EXPECT_EQ(face.GetDefaultMaximumDisplayValue(), 1.0);
    EXPECT_EQ(face.GetMaxAccuracyReference().GetDataSetID(), reference.GetDataSetID());

    // The second copy finds equal settings and stays silent, so the count remains 1.
    column.CopyAccuracySettings(from);
    EXPECT_EQ(Notices(), 1);
}

}  // namespace
