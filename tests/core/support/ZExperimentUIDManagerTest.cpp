/*
 * Checks that the one shared manager hands out distinct random UUIDs, and that saving writes
 * nothing to an element.
 */
#include <QtCore/QSet>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include "core/support/ZExperimentUIDManager.h"

namespace {

TEST(ExperimentUIDManager, MakesDistinctRandomIds)
{
    const ZExperimentUIDManager& manager = ZExperimentUIDManager::Instance();
    EXPECT_EQ(&manager, &ZExperimentUIDManager::Instance());

    QSet<QUuid> seen;
    for (int i = 0; i < 100; ++i) {
        const QUuid id = manager.CreateUID();
        EXPECT_FALSE(id.isNull());
        EXPECT_EQ(id.version(), QUuid::Random);
        // A repeated id would not enlarge the set, so a size of 100 proves them all different.
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100);
}

TEST(ExperimentUIDManager, SavesAndLoadsNothing)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("IDs"));
    ZExperimentUIDManager& manager = ZExperimentUIDManager::Instance();

    manager.SaveToXml(element);
    EXPECT_EQ(element.attributes().count(), 0);
    EXPECT_FALSE(element.hasChildNodes());
    // The element is still empty here, so loading must not treat missing content as an error.
    EXPECT_TRUE(manager.LoadFromXml(element));
}

}  // namespace
