/*
 * Gives tests a data info object whose live state they set by hand, while its other overrides
 * answer with fixed values and keep nothing. A test writes the public flag directly, and the next
 * IsLive call returns it.
 */
#pragma once

#include "data/datasets/ZDataInfoDefaults.h"
#include "data/values/ZDataToken.h"

namespace AdapterTests {

// A data set that is nothing but its collection state: every other answer is
// the neutral one (false, 0, null, empty).
class FakeDataInfo final : public ZDataInfoDefaults<> {
public:
    bool live = false;

    bool IsLive() const override { return live; }

    // A default-constructed QUuid is the null id, so two of these objects cannot be told apart by
    // it.
    QUuid GetDataSetID() const override { return {}; }
    QString GetName() const override { return {}; }
    // The setters drop their argument: after SetName the name still reads as empty, and the start
    // time stays an invalid QDateTime.
    void SetName(const QString&) override {}
    void SetStartTime(const QDateTime&) override {}
    QDateTime GetStartTime() const override { return {}; }
    QDateTime GetStopTime() const override { return {}; }
    bool IsReadOnly() const override { return false; }
    bool IsRunDataSet() const override { return false; }
    bool IsKeepSampled() const override { return false; }
    bool IsDataAvailable() const override { return false; }
    // Code under test that asks for the measurement, the reader or the symbol gets null and has to
    // cope with it.
    ZData::IDataMeasurement* GetDataMeasurement() override { return nullptr; }
    ZData::IDataRead* GetDataRead() override { return nullptr; }
    ZDataToken GetDataToken() const override { return {}; }
    // No token matches, not even the one that GetDataToken returns.
    bool MatchesToken(const ZDataToken&) const override { return false; }
    ColorValue GetSymbolColor() override { return kNoColor; }
    void SetSymbol(const ZDataSymbol&) override {}
    ZDataSymbol* GetSymbol() override { return nullptr; }
    qint32 GetIndependentVariableType() const override { return 0; }
    bool HasUniformIndependentInterval() const override { return false; }
    bool HasOrderedIndependentValues() const override { return false; }
    double GetIndependentInterval() const override { return 0.0; }
    bool AreDependentValuesAscending() const override { return false; }
    bool HasUniformDependentInterval() const override { return false; }
    double GetDependentInterval() const override { return 0.0; }
    qint32 GetDataGroupType() const override { return 0; }
    qint32 GetDataGroupNumber() const override { return 0; }
    bool HasData() const override { return false; }
    bool HasIncludedInRange(unsigned, unsigned) const override { return false; }
    bool IsRegularDataSet() const override { return false; }
};

}  // namespace AdapterTests
