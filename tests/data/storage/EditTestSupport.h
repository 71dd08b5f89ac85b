#pragma once

#include "data/repository/ZDataRepository.h"
#include "data/storage/DataSetTestSupport.h"
#include "data/storage/ZDataSet.h"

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
struct Point {
    ZDataValue independent;
    ZDataValue dependent;
};
std::vector<Point> ReadPoints(ZDataSet& dataSet);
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

// The process-wide repository while it lives: makes empty storages like a
// model (numeric, text, interval and row-number storages) and nothing else.
class StorageRepository final : public ZDataRepository {
public:
    QString GetCalibrationRunName() const override { return QString(); }
    ZData::IDataSource* GetDataSource(const QUuid&) const override { return nullptr; }
    void OnLongNameChanged(ZDataSource*, const QString&, const QString&) override {}
    void OnSymbolNameChanged() override {}
    IDataStorage* CreateDataCache(int, unsigned, double, bool, bool) override { return nullptr; }
    IDataStorage* CreateStorageCache(IDataStorage* model) override;
    ZIntervalCache* CreateIntervalCache(double) override { return nullptr; }
    ZModelRangeCache* CreateModelRangeCache(double, double, unsigned) override { return nullptr; }
    ZModelRangeCache* CreateModelRangeCache(double, double, double) override { return nullptr; }
    ZIndexCache* CreateIndexCache() override { return nullptr; }
    int GetInitialCapacity(double, bool) const override { return 0; }
};

}  // namespace TestSupport
