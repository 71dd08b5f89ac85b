#pragma once

#include "data/calculated/ICalculationSourceProvider.h"

#include <QtCore/QUuid>

namespace ZCalculationSupport {
class ICalculationServices;
}

// The calculator's source providers as the repository's calculation
// services reach them: what calculated columns ask when no provider of
// their own was set.
class CalculationServicesSourceProvider final : public ICalculationSourceProvider {
public:
    // The services the repository holds now; null without a repository or
    // before the calculator registered them.
    static ZCalculationSupport::ICalculationServices* CurrentServices();

    bool GetExternalSourceInfo(const QUuid& euid, int& type, int& dataSetCount, bool& followsRuns) const override;
    bool IsExternalSource(const QUuid& euid) const override;
};
