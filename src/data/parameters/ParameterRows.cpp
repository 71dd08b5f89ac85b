/*
 * Hands collected rows to a data set, or empties it when there are none.
 */
#include "data/parameters/ParameterRows.h"

#include "data/datasets/ZDataSet.h"

ZDataResultCode ParameterRows::WriteInto(ZDataSet& dataSet) const
{
    if (IsEmpty())
        return dataSet.DeleteAll();
    return dataSet.ReplaceAllValues(independent, dependent);
}
