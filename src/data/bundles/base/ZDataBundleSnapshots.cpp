/*
 * Stores the x and y values of a histogram or an FFT as one snapshot in two columns.
 * CreateSnapshotColumns reads and checks both value lists before it makes anything, then finds or
 * makes the two columns, has each make a data set, converts the values and appends them. The order
 * matters: the second column names the first as its independent variable, and the second data set
 * is made under the id that came from the first. Failures come back as result code numbers.
 */
#include "data/bundles/base/ZDataBundle.h"

#include "core/support/TextHelpers.h"
#include "core/text/ZNumberFormatter.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/video/ISnapshotMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/ZDataSource.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZUnitConverter.h"

#include <QtCore/QVector>

// A spectrum or a histogram is kept as a pair of snapshot columns of the
// column it was taken of: the x values (frequencies or bins) in the first,
// the y values (magnitudes or counts) in the second, each snapshot one data
// set of each under one id.

namespace {

// Relationship types and the related source types of the pair.
constexpr int SnapshotOfRelationship = 0;
constexpr int PairRelationship = 2;
// The place of a column in its pair is also the related source type under which the relationship
// to it is stored and looked up.
constexpr int FirstColumn = 0;
constexpr int SecondColumn = 1;
constexpr int CountGenericType = 69;
constexpr int FrequencyGenericType = 3;
constexpr int HertzUnit = 7936;
constexpr int RowIndexType = 2;
constexpr int FixedDecimalsMode = 1;

// How one column of a pair is made and set up.
struct ColumnSettings {
    // Filled through arg() with the source's long, short and symbol name in turn.
    QString nameFormat;
    // Used only when the repository makes the column; genericType replaces it right after. They
    // differ for an FFT: the frequency column starts with the source's type and becomes
    // FrequencyGenericType, while the magnitude column starts as CountGenericType and takes the
    // source's type.
    int genericTypeAtCreation = 0;
    int genericType = 0;
    int unit = 0;
    int defaultUnit = 0;
    // Set for histogram counts only; the column then shows no decimals.
    bool wholeNumbers = false;
};

// Any kind but the histogram is treated as an FFT, and any column but the first as the second.
// CreateSnapshotColumns refuses other kinds before it gets here.
ColumnSettings SettingsFor(int kind, int column, const ZDataSource& source, const BuiltInNames& names)
{
    const int genericType = source.GetGenericType();
    const bool histogram = kind == ZDataBundle::HistogramSnapshot;
    if (column == FirstColumn) {
        // Bins lie on the source's own scale and keep its units; frequencies are set to HertzUnit
        // whatever the source measures.
        if (histogram)
            return {names.binsFormat, genericType, genericType, source.GetBaseUnit(), source.GetDefaultUnit(), false};
        return {names.frequencyFormat, genericType, FrequencyGenericType, HertzUnit, HertzUnit, false};
    }
    if (histogram)
        return {names.countsFormat, CountGenericType, CountGenericType, 0, 0, true};
    return {names.fftFormat, CountGenericType, genericType, source.GetBaseUnit(), source.GetDefaultUnit(), false};
}

// The live snapshot column of that kind the source names in that place of
// its pair; null when there is none.
ZDataMeasurement* SnapshotColumn(ZData::IRepository& repository, const QUuid& euid, int kind)
{
    // Each mismatch ends in null: an id that finds nothing, a measurement of another class, a
    // column that is no snapshot, or a snapshot of the other kind.
    auto* column = dynamic_cast<ZDataMeasurement*>(repository.FindDataMeasurement(euid));
    auto* snapshot = dynamic_cast<ZData::ISnapshotMeasurement*>(column);
    return snapshot != nullptr && snapshot->GetSnapshotType() == kind ? column : nullptr;
}

ZDataMeasurement* FindPairColumn(ZData::IRepository& repository, const ZDataSource& source, int column, int kind)
{
    // Histogram and FFT columns are stored under the same relationship and place, so a source can
    // name one of each here. The kind decides, and the first match is taken.
    const QList<QUuid> related = source.GetRelatedSourceIDs(SnapshotOfRelationship, column);
    for (const QUuid& euid : related) {
        if (ZDataMeasurement* found = SnapshotColumn(repository, euid, kind))
            return found;
    }
    return nullptr;
}

ZDataMeasurement* MakePairColumn(ZData::IRepository& repository, ZDataSource& source, int kind,
                            const ColumnSettings& settings)
{
    const ZDataToken token = repository.CreateSnapshotMeasurement(
        settings.genericTypeAtCreation, settings.nameFormat.arg(source.GetLongName()), source.GetEUID(), kind);
    // The repository returns only a token. A null id means that nothing was made; otherwise the
    // column is looked up by its id and checked for the kind.
    ZDataMeasurement* column = token.GetEUID().isNull() ? nullptr : SnapshotColumn(repository, token.GetEUID(), kind);
    if (column == nullptr)
        return nullptr;
    column->SetShortName(settings.nameFormat.arg(source.GetShortName()));
    QString symbol;
    SanitizeIdentifier(settings.nameFormat.arg(source.GetSymbolName()), symbol);
    column->SetSymbolName(symbol);
    column->SetGenericTypeAndUnits(settings.genericType, settings.unit, false, false, 0);
    column->SetDefaultUnit(settings.defaultUnit);
    if (settings.wholeNumbers) {
        // The formatter is changed on a local copy, so it has to be set on the column again to
        // take effect.
        ZNumberFormatter formatter = column->GetNumberFormatter();
        formatter.SetOutputFormatMode(FixedDecimalsMode);
        formatter.SetFixedDecimals(0);
        column->SetNumberFormatter(formatter);
    }
    return column;
}

ZDataSet* MakeDataSet(ZDataMeasurement& column, const QString& name, QUuid& id, unsigned number)
{
    auto* snapshot = dynamic_cast<ZData::ISnapshotMeasurement*>(&column);
    if (snapshot == nullptr)
        return nullptr;
    // The id goes both ways: a null id passed for the first column comes back filled, and passing
    // it on for the second column puts both data sets under one id.
    snapshot->CreateSnapshotDataSet(name, id, static_cast<int>(number));
    return column.GetDataSetByID(id);
}

void Convert(QVector<ZDataValue>& values, const ZUnitConverter* converter)
{
    // Without a converter the values stay as they are.
    if (converter == nullptr)
        return;
    for (ZDataValue& value : values)
        converter->ConvertToBaseUnit(value);
}

}  // namespace

// Returns a ZDataResultCode as a number. The caller's dataSetId is left alone until both columns
// exist; from then on it is reset and filled with the new snapshot's id.
unsigned ZDataBundle::CreateSnapshotColumns(QUuid& dataSetId, int kind, unsigned number, const QString& nameTemplate,
                                            ZDataSource& source, double xShift, ZData::IDataRead& y,
                                            ZData::IDataRead& x, const ZUnitConverter* yConverter,
                                            const ZUnitConverter* xConverter)
{
    if (kind != HistogramSnapshot && kind != FFTSnapshot)
        return CodeNumber(ZDataResultCode::InvalidValue);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    // A plain replace fills in every %1 and leaves a template without one unchanged: "Run %1" with
    // number 3 gives "Run 3".
    const QString name = QString(nameTemplate).replace(QStringLiteral("%1"), QString::number(number));

    const unsigned n = y.GetSampleCount();
    // Goes in as the number of rows wanted and comes back as the number delivered, hence the
    // comparison with n below.
    unsigned xCount = n;
    QVector<ZDataValue> xs;
    ZDataResultCode code = x.GetDependentValues(0, xCount, xs);
    if (code != ZDataResultCode::NoError)
        return CodeNumber(code);
    // Pairs that do not match row for row would be a wrong snapshot.
    if (xCount != n || static_cast<unsigned>(xs.size()) != n) {
        qWarning("ZDataBundle::CreateSnapshotColumns: %u x values for %u y values", xCount, n);
        return CodeNumber(ZDataResultCode::UndefinedResult);
    }
    unsigned yCount = n;
    QVector<ZDataValue> ys;
    code = y.GetDependentValues(0, yCount, ys);
    if (code != ZDataResultCode::NoError)
        return CodeNumber(code);
    // Brings the list to exactly n entries, filling up with default values, because it is appended
    // against n row numbers.
    ys.resize(static_cast<int>(n));

    QVector<ZDataValue> rows;
    rows.reserve(static_cast<int>(n));
    for (unsigned i = 0; i < n; ++i) {
        rows.append(ZDataValue(static_cast<double>(i)));
        ZDataValue& value = xs[static_cast<int>(i)];
        // A bin at 2 with a shift of 0.5 becomes 2.5. A missing value stays missing instead of
        // turning into a number. The shift comes before xConverter is applied, so it has to be in
        // the unit in which x was read.
        value = value.IsPresentReal() ? ZDataValue(value.ToDouble() + xShift) : ZDataValue();
    }

    const BuiltInNames& names = repository->GetBuiltInNames();
    bool made = false;
    ZDataMeasurement* first = FindPairColumn(*repository, source, FirstColumn, kind);
    if (first == nullptr) {
        first = MakePairColumn(*repository, source, kind, SettingsFor(kind, FirstColumn, source, names));
        if (first == nullptr)
            return CodeNumber(ZDataResultCode::UndefinedResult);
        first->SetIndependentVariableType(RowIndexType);
        // This entry lets FindPairColumn reuse the column for the next snapshot of the same source
        // and kind.
        source.AddRelationship(SnapshotOfRelationship, FirstColumn, first->GetEUID());
        made = true;
    }
    ZDataMeasurement* second = FindPairColumn(*repository, source, SecondColumn, kind);
    if (second == nullptr) {
        second = MakePairColumn(*repository, source, kind, SettingsFor(kind, SecondColumn, source, names));
        if (second == nullptr)
            return CodeNumber(ZDataResultCode::UndefinedResult);
        second->SetIndependentVariableSource(first->GetEUID());
        source.AddRelationship(SnapshotOfRelationship, SecondColumn, second->GetEUID());
        made = true;
    }
    // One new column is enough: if only one of the two was still there, the completed pair has to
    // be linked again in both directions.
    if (made) {
        // Each follows the other's deletion and restoration.
        second->AddRelationship(PairRelationship, FirstColumn, first->GetEUID());
        first->AddRelationship(PairRelationship, SecondColumn, second->GetEUID());
    }

    dataSetId = QUuid();
    // The x data set comes first because it fills dataSetId, which the y data set then shares.
    ZDataSet* xSet = MakeDataSet(*first, name, dataSetId, number);
    ZDataSet* ySet = xSet != nullptr ? MakeDataSet(*second, name, dataSetId, number) : nullptr;
    if (ySet == nullptr) {
        qWarning("ZDataBundle::CreateSnapshotColumns: a snapshot column made no data set");
        return CodeNumber(ZDataResultCode::UndefinedResult);
    }
    Convert(ys, yConverter);
    Convert(xs, xConverter);
    code = xSet->AppendPoints(rows, xs);
    if (code != ZDataResultCode::NoError)
        return CodeNumber(code);
    code = ySet->AppendPoints(rows, ys);
    if (code != ZDataResultCode::NoError) {
        // Half a snapshot is none: the x rows go again.
        const unsigned appended = xSet->GetSampleCount();
        // The block's last row is inclusive, so 4 appended rows are deleted as 0 to 3. With none
        // appended, the unsigned subtraction would wrap round, hence the check. The caller gets
        // the code of the failed append, not of the deletion.
        QUuid transaction;
        if (appended > 0)
            xSet->DeleteBlock(transaction, 0, appended - 1, false);
        return CodeNumber(code);
    }
    return CodeNumber(ZDataResultCode::NoError);
}
