/*
 * Exercises a tree of entries whose integer kind decides which children are accepted and which
 * stored item each getter gives back. The definition tests cover the kind range and the insert
 * positions; the summary tests go on to names, items per kind and ownership. Children come back as
 * raw pointers that the tree owns, while group headers and parameters are handed over as
 * unique_ptr. Sensors, sources, data sets and hardware items are borrowed, so addresses of local
 * integers can stand for them.
 */
#include "data/analysis/ZDataSummary.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DataSummaryDefinitionTest, OnlyKindsTwoToThirtyAreChildren)
{
    ZDataSummaryDefinition root;
    for (qint32 kind : {0, 1, 31, -5}) {
        EXPECT_EQ(root.AddChild(kind), nullptr) << kind;
        EXPECT_EQ(root.InsertChild(0, kind), nullptr) << kind;
    }
    EXPECT_EQ(root.GetChildCount(), 0);
    ASSERT_NE(root.AddChild(2), nullptr);
    ASSERT_NE(root.AddChild(30), nullptr);
    EXPECT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChild(-1), nullptr);
    EXPECT_EQ(root.GetChild(2), nullptr);
}

TEST(DataSummaryDefinitionTest, InsertChildGoesBeforeAnExistingChildOnly)
{
    ZDataSummaryDefinition root;
    root.AddChild(3);
    root.AddChild(4);
    // With two children the valid positions are 0 and 1. Position 2, one past the end, is refused
    // and not treated as an append.
    EXPECT_EQ(root.InsertChild(2, 11), nullptr);
    EXPECT_EQ(root.InsertChild(-1, 11), nullptr);
    ZDataSummaryDefinition* inserted = root.InsertChild(1, 17);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(root.GetChild(0)->GetKind(), 3);
    EXPECT_EQ(root.GetChild(1), inserted);
    EXPECT_EQ(root.GetChild(1)->GetKind(), 17);
    EXPECT_EQ(root.GetChild(2)->GetKind(), 4);
}

TEST(DataSummaryTest, AnInsertedChildIsAPlainDefinitionNotAnEntry)
{
    ZDataSummary root;
    root.SetName(QStringLiteral("Run 1"));
    ZDataSummary* entry = root.AddEntry(11);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetName(), QStringLiteral("Run 1"));
    ASSERT_NE(root.InsertChild(0, 12), nullptr);
    // Inserting at 0 moved the entry to index 1. Null comes back both for the plain definition at
    // 0 and for index 2, which is out of range, so null alone does not tell a caller which case it
    // met.
    EXPECT_EQ(root.GetChildSummary(0), nullptr);
    EXPECT_EQ(root.GetChildSummary(1), entry);
    EXPECT_EQ(root.GetChildSummary(2), nullptr);
}

TEST(DataSummaryTest, EachKindAnswersOnlyItsOwnItem)
{
    // Only the addresses matter. The cast pointers are compared but must not be dereferenced, as
    // no object of those types lives there.
    int sensorStandIn = 0;
    int deviceStandIn = 0;
    int videoStandIn = 0;
    auto* sensor = reinterpret_cast<Drosk::ISensor*>(&sensorStandIn);
    auto* source = reinterpret_cast<ZData::IDataSource*>(&deviceStandIn);
    auto* dataSet = reinterpret_cast<ZData::IDataInfo*>(&videoStandIn);

    for (qint32 kind = 2; kind <= 30; ++kind) {
        SCOPED_TRACE(kind);
        ZDataSummary entry(kind);
        entry.SetSensor(sensor);
        entry.SetDataSource(source);
        entry.SetDataSet(dataSet);
        // For kinds 2 to 4 this call comes after SetSensor, yet GetHardwareItem must still answer
        // the sensor.
        entry.SetHardwareItem(&deviceStandIn);
        entry.SetGroupHeader(std::make_unique<SummaryGroupHeader>());
        entry.SetParameter(std::make_unique<SummaryParameter>());

        const bool sensorKind = kind >= 2 && kind <= 4;
        EXPECT_EQ(entry.GetSensor() != nullptr, sensorKind);
        EXPECT_EQ(entry.GetHardwareItem(), sensorKind ? static_cast<void*>(sensor)
                                                       : (kind == 5 ? &deviceStandIn : nullptr));
        EXPECT_EQ(entry.GetKind5Item(), kind == 5 ? &deviceStandIn : nullptr);
        EXPECT_EQ(entry.GetKind6Item(), kind == 6 ? &deviceStandIn : nullptr);
        EXPECT_EQ(entry.GetDataSource(), kind == 11 ? source : nullptr);
        EXPECT_EQ(entry.GetDataSet(), kind == 12 ? dataSet : nullptr);
        EXPECT_EQ(entry.GetParameter() != nullptr, kind == 13);
        EXPECT_EQ(entry.GetGroupHeader() != nullptr, kind >= 14);
    }
}

// Run under AddressSanitizer: each record freed once, no borrowed item.
TEST(DataSummaryTest, DeletingTheRootFreesTheOwnedRecordsOfTheTree)
{
    int borrowed = 0;
    auto root = std::make_unique<ZDataSummary>();
    ZDataSummary* group = root->AddEntry(25);
    group->SetGroupHeader(std::make_unique<SummaryGroupHeader>(SummaryGroupHeader{QStringLiteral("!Trial Parameters!")}));
    ZDataSummary* hidden = group->AddEntry(30);
    // The second field points back at the parent group, which the tree already owns, so destroying
    // this header must not delete it.
    hidden->SetGroupHeader(std::make_unique<SummaryGroupHeader>(SummaryGroupHeader{QStringLiteral("!Hidden Sources!"), group}));
    ZDataSummary* parameter = group->AddEntry(13);
    parameter->SetParameter(std::make_unique<SummaryParameter>(SummaryParameter{QStringLiteral("Mass"), 2048, {}}));
    ZDataSummary* video = root->AddEntry(6);
    video->SetHardwareItem(&borrowed);
    // Only the root is held here; group, hidden, parameter and video dangle after this line.
    root.reset();
    EXPECT_EQ(borrowed, 0);
}

}  // namespace
