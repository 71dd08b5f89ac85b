/*
 * Answers questions about external sources by asking the repository's calculation services, which
 * are looked up again on every call, so services registered later are picked up without any
 * notice.
 */
#include "data/calculated/CalculationServicesSourceProvider.h"

#include "data/calculator/manager/ICalculationServices.h"
#include "data/repository/IRepository.h"

ZCalculationSupport::ICalculationServices* CalculationServicesSourceProvider::CurrentServices()
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr ? repository->GetCalculationServices() : nullptr;
}

bool CalculationServicesSourceProvider::GetExternalSourceInfo(const QUuid& euid, int& type, int& dataSetCount,
                                                              bool& followsRuns) const
{
    ZCalculationSupport::ICalculationServices* services = CurrentServices();
    // Without services the result is false and the three output arguments stay as the caller set
    // them, so test the result before reading them.
    return services != nullptr && services->GetExternalSourceInfo(euid, type, dataSetCount, followsRuns);
}

bool CalculationServicesSourceProvider::IsExternalSource(const QUuid& euid) const
{
    ZCalculationSupport::ICalculationServices* services = CurrentServices();
    return services != nullptr && services->IsExternalSource(euid);
}
