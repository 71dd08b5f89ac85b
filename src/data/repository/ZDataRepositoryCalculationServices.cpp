/*
 * Keeps a single pointer to the calculation services; setting replaces it without deleting the old
 * object, and the getter returns null after clearing.
 */
#include "data/repository/ZDataRepository.h"

// ---- Calculation services ----

void ZDataRepository::SetCalculationServices(ZCalculationSupport::ICalculationServices* services)
{
    m_calculationServices = services;
}

void ZDataRepository::ClearCalculationServices()
{
    m_calculationServices = nullptr;
}

ZCalculationSupport::ICalculationServices* ZDataRepository::GetCalculationServices() const
{
    return m_calculationServices;
}
