#include <gtest/gtest.h>

#include "data/repository/SourceEuidIndex.h"
#include "data/sources/DataSourceTestColumn.h"

#include <QtXml/QDomDocument>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::TestColumn;

// Counts how often its EUID is read, so a test can tell a scan from an
// index look-up.
class CountingColumn final : public TestColumn {
public:
    explicit CountingColumn(const QUuid& euid) : TestColumn(ZDataSourceType::UserEnteredData, euid) {}
    QUuid GetEUID() const override
    {
        ++euidReads;
        return TestColumn::GetEUID();
    }
    mutable int euidReads = 0;
};

// Gives a column another EUID the way a workbook load does: in place.
void LoadEuidInPlace(ZDataSource& column, const QUuid& euid)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSource"));
    element.setAttribute(QStringLiteral("EUID"), euid.toString());
    column.LoadFromXml(element);
}

// A source list kept the way the repository keeps its registry: every
// change is reported to the index as the repository's writers report it.
class SourceEuidIndexTest : public ::testing::Test {
protected:
    CountingColumn* Make(const QUuid& euid = QUuid::createUuid())
    {
        m_owned.push_back(std::make_unique<CountingColumn>(euid));
        m_euids.push_back(euid);
        return m_owned.back().get();
    }
    void Append(ZDataSource* source)
    {
        sources.append(source);
        index.Appended(source);
    }
    void Remove(ZDataSource* source)
    {
        sources.removeOne(source);
        index.Invalidate();
    }
    void LoadInPlace(ZDataSource* source, const QUuid& euid)
    {
        m_euids.push_back(euid);
        LoadEuidInPlace(*source, euid);
        index.Invalidate();
    }
    // What a plain scan of the list answers.
    ZDataSource* Scanned(const QUuid& euid) const
    {
        if (euid.isNull())
            return nullptr;
        for (ZDataSource* source : sources)
            if (source->GetEUID() == euid)
                return source;
        return nullptr;
    }
    // Every EUID any column ever carried, the null one and one nobody has.
    std::vector<QUuid> Probes() const
    {
        std::vector<QUuid> probes = m_euids;
        probes.push_back(QUuid());
        probes.push_back(QUuid::createUuid());
        return probes;
    }
    int EuidReads() const
    {
        int reads = 0;
        for (const auto& column : m_owned)
            reads += column->euidReads;
        return reads;
    }

    QList<ZDataSource*> sources;
    SourceEuidIndex index;

private:
    std::vector<std::unique_ptr<CountingColumn>> m_owned;
    std::vector<QUuid> m_euids;
};

TEST_F(SourceEuidIndexTest, EveryChangeOfTheListKeepsTheScansAnswer)
{
    CountingColumn* a = Make();
    CountingColumn* b = Make();
    CountingColumn* c = Make();
    CountingColumn* twinOfA = Make(a->GetEUID());
    CountingColumn* late = Make();
    const QUuid taken = QUuid::createUuid();

    const struct {
        const char* step;
        std::function<void()> apply;
    } steps[] = {
        {"nothing registered", [] {}},
        {"three added", [&] { Append(a); Append(b); Append(c); }},
        {"a second source with a's EUID", [&] { Append(twinOfA); }},
        {"a removed: its twin answers", [&] { Remove(a); }},
        {"a registered again, behind its twin", [&] { Append(a); }},
        {"the twin removed", [&] { Remove(twinOfA); }},
        {"the list reordered", [&] { sources.move(0, sources.size() - 1); index.Invalidate(); }},
        {"b loaded in place under a new EUID", [&] { LoadInPlace(b, taken); }},
        {"c loaded in place under a's EUID, before a", [&] { LoadInPlace(c, a->GetEUID()); }},
        {"a source added after the loads", [&] { Append(late); }},
        {"b given its old EUID back", [&] { LoadInPlace(b, late->GetEUID()); }},
        {"everything removed", [&] { for (ZDataSource* s : QList<ZDataSource*>(sources)) Remove(s); }},
    };
    for (const auto& s : steps) {
        s.apply();
        for (const QUuid& euid : Probes())
            EXPECT_EQ(index.First(euid, sources), Scanned(euid)) << s.step << " " << euid.toString().toStdString();
    }
}

TEST_F(SourceEuidIndexTest, AMissIsAnsweredWithoutReadingTheSources)
{
    for (int i = 0; i < 50; ++i)
        Append(Make());
    ASSERT_EQ(index.First(QUuid::createUuid(), sources), nullptr);  // the first look-up reads the list once
    const int readsAfterBuilding = EuidReads();

    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(index.First(QUuid::createUuid(), sources), nullptr);
    EXPECT_EQ(EuidReads(), readsAfterBuilding);

    // A hit checks only the source it found.
    ZDataSource* wanted = sources.at(17);
    const QUuid euid = wanted->GetEUID();
    const int readsBeforeTheHit = EuidReads();
    EXPECT_EQ(index.First(euid, sources), wanted);
    EXPECT_EQ(EuidReads(), readsBeforeTheHit + 1);
}

TEST_F(SourceEuidIndexTest, AnAppendIsIndexedWithoutReadingTheListAgain)
{
    for (int i = 0; i < 20; ++i)
        Append(Make());
    ASSERT_EQ(index.First(QUuid::createUuid(), sources), nullptr);
    const int readsAfterBuilding = EuidReads();

    CountingColumn* added = Make();
    const QUuid euid = added->GetEUID();
    added->euidReads = 0;
    Append(added);
    EXPECT_EQ(EuidReads(), readsAfterBuilding + 1);
    // The look-up checks its hit and reads nothing else.
    EXPECT_EQ(index.First(euid, sources), added);
    EXPECT_EQ(EuidReads(), readsAfterBuilding + 2);
}

// The repository tells the index of every load that can change an EUID;
// these guard a change it was not told of.
TEST_F(SourceEuidIndexTest, AnUntoldInPlaceChangeIsNotAnsweredUnderTheOldEuid)
{
    CountingColumn* first = Make();
    CountingColumn* second = Make();
    Append(first);
    Append(second);
    const QUuid old = first->GetEUID();
    ASSERT_EQ(index.First(old, sources), first);

    LoadEuidInPlace(*first, second->GetEUID());
    EXPECT_EQ(index.First(old, sources), nullptr);
    // Both carry one EUID now; the earlier in the list answers.
    EXPECT_EQ(index.First(second->GetEUID(), sources), first);
}

TEST_F(SourceEuidIndexTest, AnUntoldChangeOfTheListsLengthIsReadAgain)
{
    Append(Make());
    ASSERT_EQ(index.First(QUuid::createUuid(), sources), nullptr);

    CountingColumn* untold = Make();
    sources.append(untold);
    EXPECT_EQ(index.First(untold->GetEUID(), sources), untold);
    sources.removeOne(untold);
    EXPECT_EQ(index.First(untold->GetEUID(), sources), nullptr);
}

}  // namespace
