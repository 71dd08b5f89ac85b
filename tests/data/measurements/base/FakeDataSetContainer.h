/*
 * Answers the questions a data set asks of its owner without a real column behind it. A test sets
 * the public fields first, the getters return them or constants, and the notices that come back
 * are kept as a list of ids or as counters for checking afterwards. Nothing is worked out in
 * advance, so a changed field shows in the next answer.
 */
#pragma once

#include "data/measurements/base/FakeDataMeasurement.h"
#include "data/measurements/base/IDataSetContainer.h"

#include <QtCore/QList>

namespace TestSupport {

// The owner of data sets in tests: answers from its fields and records the
// filter notices.
class FakeDataSetContainer : public IDataSetContainer {
public:
    ZDataToken GetDataToken() const override { return token; }
    QUuid GetEUID() const override { return token.GetEUID(); }
    double GetSamplePeriod() const override { return samplePeriod; }
    bool IsDataSetLive(const QUuid&) const override { return false; }
    bool UsesRecordedSampleRates() const override { return usesRecordedRates; }
    double GetDataSetSampleRate(const QUuid&) const override { return recordedRate; }
    ZNumberFormatter GetNumberFormatter() const override { return formatter; }
    int GetDataGroup() const override { return 1; }
    // Points at the member itself, so the pointer is good only while this container lives.
    // Clearing hasMeasurement gives callers the null case.
    ZData::IDataMeasurement* GetSourceInterface() override { return hasMeasurement ? &measurement : nullptr; }
    // Repeated ids are kept, so the list shows both the order and the number of requests.
    void RefreshDataSetFromParameters(const QUuid& dataSetId) override { refreshed.append(dataSetId); }
    bool IsReplaying() const override { return replaying; }
    bool IsChangingRecording() const override { return changingRecording; }
    bool GetUsePreferredColor() const override { return usePreferredColor; }
    // The flag decides: while usePreferredColor is false the answer is kNoColor, whatever
    // preferredColor holds.
    ColorValue GetNewDataSetColor() const override { return usePreferredColor ? preferredColor : kNoColor; }
    bool HasUniformInterval(const QUuid&) const override { return uniformInterval; }
    void StartRepositoryTimer() override { ++storageFullNotices; }
    void NotifyEndLimitReached() override { ++endLimitNotices; }
    bool IsBusy() const override { return false; }
    void ResyncDataSets() override {}

    ZDataToken token{QUuid::createUuid(), QUuid(), ZDataSourceType::SensorMeasurement, 0x0101};
    double samplePeriod = 0.0;
    bool usesRecordedRates = false;
    double recordedRate = 0.0;
    ZNumberFormatter formatter;
    bool hasMeasurement = true;
    FakeDataMeasurement measurement;
    QList<QUuid> refreshed;
    bool replaying = false;
    bool changingRecording = false;
    bool usePreferredColor = false;
    ColorValue preferredColor = 0xFF112233;
    bool uniformInterval = false;
    int storageFullNotices = 0;
    int endLimitNotices = 0;
};

}  // namespace TestSupport
