#pragma once

#include "data/repository/ZDataRepository.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace TestSupport {

// What every repository of the tests answers to the measurements and the
// parameter store beyond the real repository: settable states and a record
// of the calls they make. Its registry stays empty unless a test adds to it.
class RepositoryFake : public ZDataRepository {
public:
    int GetCollectionState() const override { return collectionState; }
    int GetDataMode() const override { return dataMode; }
    int GetDefaultUnitSystem() const override { return unitSystem; }
    QString GetCrossRunName() const override { return crossRunName; }
    QString GetCrossRunStandardDeviationName() const override { return crossRunDeviationName; }
    void UpdateCrossRunDataSource(const QUuid& sourceId, const QVector<int>& runNumbers) override
    {
        crossRunUpdates.append(qMakePair(sourceId, runNumbers));
    }
    void UpdateCrossRunSourceForRun(const QUuid& sourceId, int runNumber, bool include) override
    {
        crossRunOptionUpdates.append(QStringLiteral("%1 %2 %3").arg(sourceId.toString()).arg(runNumber).arg(include));
    }
    void StartErrorTimer() override { ++errorTimerStarts; }
    void CheckEndLimits() override { ++endLimitChecks; }
    void RegisterRun(const QUuid&, unsigned, const QString&) override {}
    unsigned GetCurrentTrialNumber() const override { return currentTrialNumber; }

    int collectionState = 0;
    int dataMode = 0;
    int unitSystem = -1;
    QString crossRunName = QStringLiteral("!CrossRun!");
    QString crossRunDeviationName = QStringLiteral("!CrossRunStandardDeviation!");
    QList<QPair<QUuid, QVector<int>>> crossRunUpdates;
    QStringList crossRunOptionUpdates;
    int errorTimerStarts = 0;
    int endLimitChecks = 0;
    unsigned currentTrialNumber = 0;
};

}  // namespace TestSupport
