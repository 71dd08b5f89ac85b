/*
 * Sets the bundle's frozen flag; repeated calls change nothing more.
 */
#include "data/bundles/ZDataBundle.h"

void ZDataBundle::Freeze()
{
    m_frozen = true;
}
