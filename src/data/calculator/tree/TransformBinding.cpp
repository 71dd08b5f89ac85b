#include "data/calculator/tree/TransformBinding.h"

void TransformBinding::Destroy(TransformBinding* binding)
{
    delete binding;
}
