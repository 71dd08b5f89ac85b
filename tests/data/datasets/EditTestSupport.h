#pragma once

#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"

#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class IDataSetContainer;
class IDataStorage;

namespace TestSupport {

// A numeric cache holding the numbers; with keepTrailingEmpty it keeps the
// empty values at its end instead of dropping them.
IDataStorage* NumberCache(const std::vector<double>& numbers, int keepTrailingEmpty);
IDataStorage* TextCache(const QStringList& texts);

// A data set of numeric-cache segments, one per entry, made as a
// measurement makes and resumes a recording.
std::unique_ptr<ZDataSet> MakeEditDataSet(const std::vector<SegmentPoints>& segments, int keepTrailingEmpty = 0,
                                          bool readOnly = false, IDataSetContainer* owner = nullptr);

// A data set of one segment of the two given storages.
std::unique_ptr<ZDataSet> MakeDataSetOf(IDataStorage* independent, IDataStorage* dependent,
                                        IDataSetContainer* owner = nullptr);

// Every stored point, read through the reader face.
struct PointRead {
    ZDataValue independent;
    ZDataValue dependent;
};
std::vector<PointRead> ReadPoints(ZDataSet& dataSet);
// The dependent numbers (NaN for empty values).
std::vector<double> Dependents(ZDataSet& dataSet);
std::vector<double> Independents(ZDataSet& dataSet);

// The dependent texts.
QStringList DependentTexts(ZDataSet& dataSet);

// Start index and count of every segment.
using Layouts = std::vector<std::pair<unsigned, unsigned>>;
Layouts Layout(ZDataSet& dataSet);

// factor × first, .., factor × last.
std::vector<double> Numbers(int first, int last, double factor = 10.0);
QVector<ZDataValue> Values(std::initializer_list<double> numbers);

// A change notice as both events raise it.
std::vector<NoticeRange> Raised(int first, int last, int kind);

// The notices recorded since the mark.
std::vector<NoticeRange> RangesSince(const NoticeRecorder& recorder, std::size_t mark);

}  // namespace TestSupport
