#include "data/repository/ZDataRepository.h"

#include "data/parameters/ZDataParameterMeasurement.h"

// Apart from the loader: the parameter column's header and the user-entered
// column's both declare the data-type change record.
ZDataSource* ZDataRepository::MakeParameterColumnToLoad()
{
    return new ZDataParameterMeasurement();
}
