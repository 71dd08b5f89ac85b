/*
 * Shared base for the tests of keyed-in columns: a log that counts a column's notices, and a
 * fixture that types text into data sets and reads it back. The fixture fixes the decimal
 * separator at "." because that setting is shared by the whole process and decides how typed text
 * is read. A test makes its column, attaches a log before the steps it wants to observe, types
 * through the column's data edit and then compares the log and the column's answers.
 */
#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/text/NumberTextSymbols.h"
#include "data/datasets/IDataEdit.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <utility>

namespace TestSupport {

// The type and number-format notices of a keyed-in column, in order.
class UserEnteredNoticeLog : public ZEventHandlerHost {
public:
    // Hooks the three events on construction, so notices raised earlier are not counted. The
    // delegates hold this object's address.
    explicit UserEnteredNoticeLog(ZUserEnteredDataMeasurement& column)
    {
        column.ZDataTypeChanged.AddHandler(
            ZTwoArgDelegate<UserEnteredNoticeLog, UserEnteredNoticeLog, ZData::IUserEnteredDataMeasurement&,
                            ZData::ZDataTypeChangedEventArgs&>(this, &UserEnteredNoticeLog::OnType));
        column.NumberFormatterChanged.AddHandler(
            ZTwoArgDelegate<UserEnteredNoticeLog, UserEnteredNoticeLog, ZData::IDataSource&,
                            ZData::ZNumberFormatterChangedEventArgs&>(this, &UserEnteredNoticeLog::OnFormat));
        column.ZDataSetsTrackRunsChanged.AddHandler(
            ZTwoArgDelegate<UserEnteredNoticeLog, UserEnteredNoticeLog, ZData::IDataMeasurement&,
                            ZData::ZDataSetsTrackRunsChangedEventArgs&>(this, &UserEnteredNoticeLog::OnTracks));
    }

    // Each pair is the old type, then the new one; {0, 1} is a change from 0 to 1.
    QList<QPair<int, int>> types;
    int formats = 0;
    int tracks = 0;

private:
    void OnType(ZData::IUserEnteredDataMeasurement&, ZData::ZDataTypeChangedEventArgs& args)
    {
        types.append({args.oldType, args.newType});
    }
    void OnFormat(ZData::IDataSource&, ZData::ZNumberFormatterChangedEventArgs&) { ++formats; }
    void OnTracks(ZData::IDataMeasurement&, ZData::ZDataSetsTrackRunsChangedEventArgs&) { ++tracks; }
};

// A real repository and parameter store, and a decimal separator set for the
// test and put back after it.
class UserEnteredColumnTest : public IndependentColumnTest {
protected:
    void SetUp() override
    {
        IndependentColumnTest::SetUp();
        // The exchange stores the old separator and sets the new one in one step.
        m_savedSeparator = std::exchange(NumberTextSymbols::Shared().decimalSeparator, QStringLiteral("."));
    }
    void TearDown() override
    {
        // The shared separator would otherwise carry over into the tests that run next.
        NumberTextSymbols::Shared().decimalSeparator = m_savedSeparator;
        IndependentColumnTest::TearDown();
    }

    static void UseSeparator(const QString& separator) { NumberTextSymbols::Shared().decimalSeparator = separator; }

    // Types the text into the next row of the data set.
    static void Type(ZUserEnteredDataMeasurement& column, const QUuid& dataSetId, const QString& text)
    {
        ZData::IDataEdit* edit = column.GetDataEdit(dataSetId);
        ASSERT_NE(edit, nullptr);
        const ZDataSet* dataSet = column.GetDataSetByID(dataSetId);
        // The sample count is the next free row: 0 for an empty data set, 1 after one value.
        // Typing therefore appends and never overwrites.
        const ZDataValue row(static_cast<double>(dataSet->GetSampleCount()));
        ASSERT_EQ(edit->AppendStringPoint(row, ZStringDataValue(text)), ZDataResultCode::NoError);
    }

    static QString TextAt(ZUserEnteredDataMeasurement& column, const QUuid& dataSetId, unsigned index)
    {
        ZStringDataValue text;
        // The id must lead to a live data set, as the read interface is used without a check.
        column.GetDataRead(dataSetId)->GetDependentValueText(index, text);
        return text.GetText();
    }

    QUuid RegisterRun(unsigned number)
    {
        const QUuid id = QUuid::createUuid();
        repository->RegisterRun(id, number, QString());
        return id;
    }

private:
    QString m_savedSeparator;
};

}  // namespace TestSupport
