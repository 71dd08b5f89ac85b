#pragma once

#include "data/parameters/ZDataParameterManager.h"

#include <QtCore/QMap>

namespace TestSupport {

// The current parameter manager while it lives: a run group whose runs are
// added by number, each with its own parameter values.
class FakeParameterManager : public ZDataParameterManager {
public:
    // Adds a live run; answers its row id.
    QUuid AddRun(unsigned runNumber);

    int SetRunParameterValueByRunNumber(unsigned runNumber, const QUuid& parameterID, const QVariant& value) override;
    int GetRunParameterDisplayText(QVariant& value, unsigned runNumber, const QUuid& parameterID) override;
    bool RunNumberExists(unsigned runNumber) const override;
    int GetRunParameterValue(QVariant& value, const QUuid& runID, const QUuid& parameterID) const override;

private:
    struct Run {
        QUuid id;
        QMap<QUuid, QVariant> values;
    };
    QMap<unsigned, Run> m_runs;
};

}  // namespace TestSupport
