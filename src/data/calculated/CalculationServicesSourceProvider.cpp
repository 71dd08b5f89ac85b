#include "data/calculated/CalculationServicesSourceProvider.h"

#include "data/calculator/manager/ICalculationServices.h"
#include "data/repository/ZDataRepository.h"

ZCalculationSupport::ICalculationServices* CalculationServicesSourceProvider::CurrentServices()
{
    const ZDataRepository* repository = ZDataRepository::Instance();
    return repository != nullptr ? repository->GetCalculationServices() : nullptr;
}

bool CalculationServicesSourceProvider::GetExternalSourceInfo(const QUuid& euid, int& type, int& dataSetCount,
                                                              bool& followsRuns) const
{
    ZCalculationSupport::ICalculationServices* services = CurrentServices();
    return services != nullptr && services->GetExternalSourceInfo(euid, type, dataSetCount, followsRuns);
}

bool CalculationServicesSourceProvider::IsExternalSource(const QUuid& euid) const
{
    ZCalculationSupport::ICalculationServices* services = CurrentServices();
    return services != nullptr && services->IsExternalSource(euid);
}
