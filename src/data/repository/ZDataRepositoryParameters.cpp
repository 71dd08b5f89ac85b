/*
 * Turns a data parameter into a measurement column: its group kind and name are looked up, and a
 * new measurement is registered under that name.
 */
#include "data/repository/ZDataRepository.h"

#include "data/parameters/ZDataParameterManager.h"
#include "data/parameters/ZDataParameterMeasurement.h"

namespace {
// Parameters that are not shown as columns.
constexpr int NoColumnAttribute = 0x200;
}  // namespace

ZDataToken ZDataRepository::CreateDataParameterMeasurement(const QUuid& parameterID)
{
    const ZDataParameterManager* manager = GetDataParameterManager();
    if (parameterID.isNull() || manager == nullptr)
        return ZDataToken();
    int groupKind = 0;
    int attributes = 0;
    QString name;
    // A nonzero code from the lookup counts as failure; like a hidden parameter, it yields an
    // empty token.
    if (manager->GetDataParameterInfo(parameterID, groupKind, name, attributes) != 0 ||
        (attributes & NoColumnAttribute) != 0)
        return ZDataToken();
    return RegisterNewMeasurement(name, new ZDataParameterMeasurement(groupKind, parameterID));
}
