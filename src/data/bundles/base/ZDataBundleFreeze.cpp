#include "data/bundles/base/ZDataBundle.h"

void ZDataBundle::Freeze()
{
    m_frozen = true;
}
