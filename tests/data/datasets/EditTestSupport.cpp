/*
 * Turns plain number and text lists into storages and data sets for the edit tests, and reads data
 * sets back into plain vectors that a test can compare in one expectation. Storages leave the
 * makers as raw pointers and go into a ZDataSet through its constructor or AddSegment. The value
 * readers ask for the sample count first and skip the read when there are no points. The notice
 * helpers build and cut lists of ranges in the form that the recorder's notices are compared in.
 */
#include "data/datasets/EditTestSupport.h"

#include "data/storage/ZDataCache.h"
#include "data/storage/ZStringCache.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace TestSupport {

namespace {
// The numbers of one side (NaN for empty values).
std::vector<double> ReadNumbers(ZDataSet& dataSet, bool dependent)
{
    unsigned count = dataSet.GetSampleCount();
    QVector<ZDataValue> values;
    if (count > 0) {
        const ZDataResultCode result = dependent ? dataSet.GetDependentValues(0, count, values)
                                                 : dataSet.GetIndependentValues(0, count, values);
        // A fatal gtest assertion needs a function returning void, so a failed read is recorded
        // here and the function goes on with whatever arrived.
        EXPECT_EQ(result, ZDataResultCode::NoError);
    }
    std::vector<double> numbers;
    // NaN is unequal even to itself, so a list with empty values cannot be compared with ==; tests
    // look for them with std::isnan.
    for (const ZDataValue& value : values)
        numbers.push_back(value.IsPresent() ? value.ToDouble() : std::numeric_limits<double>::quiet_NaN());
    return numbers;
}
}  // namespace

IDataStorage* NumberCache(const std::vector<double>& numbers, int keepTrailingEmpty)
{
    auto* storage = new ZDataCache(keepTrailingEmpty);
    storage->SetDeleteFileOnClose(true);
    for (double number : numbers)
        storage->AppendValue(ZDataValue(number));
    return storage;
}

IDataStorage* TextCache(const QStringList& texts)
{
    auto* storage = new ZStringCache(0);
    storage->SetDeleteFileOnClose(true);
    for (const QString& text : texts)
        storage->AppendString(ZStringDataValue(text));
    return storage;
}

std::unique_ptr<ZDataSet> MakeEditDataSet(const std::vector<SegmentPoints>& segments, int keepTrailingEmpty,
                                          bool readOnly, IDataSetContainer* owner)
{
    // An empty list still gives a data set with one segment, made of two empty storages.
    const SegmentPoints first = segments.empty() ? SegmentPoints() : segments.front();
    auto dataSet = std::make_unique<ZDataSet>(QUuid::createUuid(), 1, 4095, readOnly, 1,
                                              NumberCache(first.independent, keepTrailingEmpty),
                                              NumberCache(first.dependent, keepTrailingEmpty), owner);
    // The first segment went in through the constructor, so this starts at 1. AddSegment takes the
    // dependent storage first, the constructor the independent one; swapped arguments would
    // compile, as both have the same type.
    for (std::size_t k = 1; k < segments.size(); ++k)
        dataSet->AddSegment(NumberCache(segments[k].dependent, keepTrailingEmpty),
                            NumberCache(segments[k].independent, keepTrailingEmpty));
    return dataSet;
}

std::unique_ptr<ZDataSet> MakeDataSetOf(IDataStorage* independent, IDataStorage* dependent, IDataSetContainer* owner)
{
    return std::make_unique<ZDataSet>(QUuid::createUuid(), 1, 4095, false, 1, independent, dependent, owner);
}

std::vector<PointRead> ReadPoints(ZDataSet& dataSet)
{
    unsigned count = dataSet.GetSampleCount();
    QVector<ZDataValue> independent;
    QVector<ZDataValue> dependent;
    std::vector<PointRead> points;
    if (count == 0)
        return points;
    // The independent read gets its own variable, so the check below can compare the count after
    // the call with the one asked for.
    unsigned independentCount = count;
    EXPECT_EQ(dataSet.GetDependentValues(0, count, dependent), ZDataResultCode::NoError);
    EXPECT_EQ(dataSet.GetIndependentValues(0, independentCount, independent), ZDataResultCode::NoError);
    EXPECT_EQ(independentCount, count);
    // The shorter side ends the pairing, so a failed read gives fewer points and no access past
    // the end.
    for (int i = 0; i < dependent.size() && i < independent.size(); ++i)
        points.push_back({independent[i], dependent[i]});
    return points;
}

std::vector<double> Dependents(ZDataSet& dataSet)
{
    return ReadNumbers(dataSet, true);
}

std::vector<double> Independents(ZDataSet& dataSet)
{
    return ReadNumbers(dataSet, false);
}

QStringList DependentTexts(ZDataSet& dataSet)
{
    unsigned count = dataSet.GetSampleCount();
    QVector<ZStringDataValue> texts;
    QStringList read;
    if (count == 0)
        return read;
    EXPECT_EQ(dataSet.GetDependentValueTexts(0, count, texts), ZDataResultCode::NoError);
    for (const ZStringDataValue& text : texts)
        read.append(text.GetText());
    return read;
}

Layouts Layout(ZDataSet& dataSet)
{
    QList<ZDataSegment*> segments;
    // The range ends one below NoIndex, the marker value, and so takes in the segments at every
    // usable index.
    dataSet.CollectSegments(0, IDataStorage::NoIndex - 1, segments);
    Layouts layout;
    for (const ZDataSegment* segment : segments)
        layout.emplace_back(segment->GetStartIndex(), segment->GetDependentStorage()->GetCount());
    return layout;
}

std::vector<double> Numbers(int first, int last, double factor)
{
    // Both ends are included: Numbers(15, 19) gives 150, 160, 170, 180, 190. A last below first
    // gives an empty list.
    std::vector<double> numbers;
    for (int i = first; i <= last; ++i)
        numbers.push_back(factor * i);
    return numbers;
}

QVector<ZDataValue> Values(std::initializer_list<double> numbers)
{
    QVector<ZDataValue> values;
    for (double number : numbers)
        values.append(ZDataValue(number));
    return values;
}

std::vector<NoticeRange> Raised(int first, int last, int kind)
{
    // The order counts when lists are compared: DataSetChanged comes first, then DataChanged with
    // the same range and kind.
    return {{QStringLiteral("DataSetChanged"), first, last, kind}, {QStringLiteral("DataChanged"), first, last, kind}};
}

std::vector<NoticeRange> RangesSince(const NoticeRecorder& recorder, std::size_t mark)
{
    std::vector<NoticeRange> all = Ranges(recorder.Notices());
    // The mark is cut to the list's size, so one past the end gives an empty list and no iterator
    // beyond it.
    return std::vector<NoticeRange>(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
}

}  // namespace TestSupport
