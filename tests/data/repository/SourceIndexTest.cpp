#include <gtest/gtest.h>

#include "data/repository/SourceIndex.h"
#include "data/sources/DataSourceTestColumn.h"

#include <QtXml/QDomDocument>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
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
    mutable std::atomic<int> euidReads{0};
};

// Answers its long name from another column, looked up through the index,
// as a bundle's own index column answers from the built-in one.
class FollowingColumn final : public TestColumn {
public:
    FollowingColumn(const SourceIndex& index, const QUuid& master) : m_index(index), m_master(master) {}
    QString GetLongName() const override
    {
        const ZDataSource* master = m_index.First(m_master);
        return master != nullptr ? master->GetLongName() : TestColumn::GetLongName();
    }
    bool HasLongName(const QString& text) const override { return GetLongName() == text; }

private:
    const SourceIndex& m_index;
    QUuid m_master;
};

// Gives a column another EUID the way a workbook load does: in place.
void LoadEuidInPlace(ZDataSource& column, const QUuid& euid)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSource"));
    element.setAttribute(QStringLiteral("EUID"), euid.toString());
    element.setAttribute(QStringLiteral("LongName"), column.GetLongName());
    column.LoadFromXml(element);
}

constexpr SourceIndex::NameKey AllKeys[] = {SourceIndex::GenericTypeNameKey, SourceIndex::ShortNameKey,
                                             SourceIndex::SymbolNameKey, SourceIndex::LongNameKey,
                                             SourceIndex::LongNameMatchKey};

// A registry list changed only through its index, as the repository changes
// it, and told of renames and loads in place as the repository tells it;
// every look-up is checked against a plain scan of the list.
class SourceIndexTest : public ::testing::Test {
protected:
    CountingColumn* Make(const QString& name = QString(), const QUuid& euid = QUuid::createUuid())
    {
        m_owned.push_back(std::make_unique<CountingColumn>(euid));
        m_euids.push_back(euid);
        CountingColumn* column = m_owned.back().get();
        column->SetLongName(name);
        m_names.push_back(name);
        return column;
    }
    void Rename(ZDataSource* source, const QString& name)
    {
        m_names.push_back(name);
        source->SetLongName(name);
        source->SetShortName(name.left(2));
        index.NamesChanged(source);
    }
    void LoadInPlace(ZDataSource* source, const QUuid& euid)
    {
        m_euids.push_back(euid);
        LoadEuidInPlace(*source, euid);
        index.Invalidate();
    }
    // What a plain scan of the list answers.
    ZDataSource* ScannedEuid(const QUuid& euid) const
    {
        if (euid.isNull())
            return nullptr;
        for (ZDataSource* source : sources)
            if (source->GetEUID() == euid)
                return source;
        return nullptr;
    }
    ZDataSource* ScannedName(SourceIndex::NameKey key, const QString& name) const
    {
        for (ZDataSource* source : sources)
            if (!source->IsDeleted() && SourceIndex::HasName(source, key, name))
                return source;
        return nullptr;
    }
    void ExpectScansAnswer(const char* step) const
    {
        std::vector<QUuid> euids = m_euids;
        euids.push_back(QUuid());
        euids.push_back(QUuid::createUuid());
        for (const QUuid& euid : euids)
            EXPECT_EQ(index.First(euid), ScannedEuid(euid)) << step << " " << euid.toString().toStdString();
        std::vector<QString> names = m_names;
        names.push_back(QStringLiteral("nobody's"));
        for (const QString& name : names) {
            for (const QString& probe : {name, name.left(2)}) {
                for (SourceIndex::NameKey key : AllKeys)
                    EXPECT_EQ(index.FirstLiveNamed(key, probe), ScannedName(key, probe))
                        << step << " key " << key << " " << probe.toStdString();
            }
        }
    }
    // The column is gone for good, as the repository deletes a removed one.
    void Destroy(const ZDataSource* column)
    {
        for (auto& owned : m_owned) {
            if (owned.get() == column)
                owned.reset();
        }
    }
    int EuidReads() const
    {
        int reads = 0;
        for (const auto& column : m_owned)
            reads += column != nullptr ? column->euidReads.load() : 0;
        return reads;
    }

    QList<ZDataSource*> sources;
    SourceIndex index{sources};

private:
    std::vector<std::unique_ptr<CountingColumn>> m_owned;
    std::vector<QUuid> m_euids;
    std::vector<QString> m_names;
};

TEST_F(SourceIndexTest, EveryChangeOfTheListKeepsTheScansAnswer)
{
    CountingColumn* a = Make(QStringLiteral("Alpha"));
    CountingColumn* b = Make(QStringLiteral("Beta"));
    CountingColumn* c = Make(QStringLiteral("Gamma"));
    CountingColumn* twinOfA = Make(QStringLiteral("Alpha"), a->GetEUID());
    CountingColumn* late = Make(QStringLiteral("Late"));
    CountingColumn* front = Make(QStringLiteral("Beta"));
    const QUuid taken = QUuid::createUuid();

    const struct {
        const char* step;
        std::function<void()> apply;
    } steps[] = {
        {"nothing registered", [] {}},
        {"three added", [&] { index.Append(a); index.Append(b); index.Append(c); }},
        {"a second source with a's EUID and name", [&] { index.Append(twinOfA); }},
        {"a deleted: its twin answers by name, a still by EUID", [&] { a->SetDeleted(true); }},
        {"a removed: its twin answers", [&] { index.Remove(a); }},
        {"a registered again, behind its twin", [&] { a->SetDeleted(false); index.Append(a); }},
        {"a source with b's name put in front", [&] { index.Prepend(front); }},
        {"the twin removed", [&] { index.Remove(twinOfA); }},
        {"b renamed to c's name", [&] { Rename(b, QStringLiteral("Gamma")); }},
        {"c renamed away", [&] { Rename(c, QStringLiteral("Delta")); }},
        {"b loaded in place under a new EUID", [&] { LoadInPlace(b, taken); }},
        {"c loaded in place under a's EUID", [&] { LoadInPlace(c, a->GetEUID()); }},
        {"a source added after the loads", [&] { index.Append(late); }},
        {"the last taken off", [&] { index.TakeLast(); }},
        {"front deleted, then renamed while deleted", [&] { front->SetDeleted(true); Rename(front, QStringLiteral("Alpha")); }},
        {"everything removed", [&] { while (index.TakeLast() != nullptr) {} }},
    };
    for (const auto& s : steps) {
        s.apply();
        ExpectScansAnswer(s.step);
    }
    EXPECT_TRUE(sources.isEmpty());
}

TEST_F(SourceIndexTest, AMissIsAnsweredWithoutReadingTheSources)
{
    for (int i = 0; i < 50; ++i)
        index.Append(Make(QStringLiteral("Column %1").arg(i)));
    ASSERT_EQ(index.First(QUuid::createUuid()), nullptr);  // the first look-up reads the list once
    ASSERT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("none")), nullptr);
    const int readsAfterBuilding = EuidReads();

    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(index.First(QUuid::createUuid()), nullptr);
        EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameMatchKey, QStringLiteral("none %1").arg(i)), nullptr);
    }
    EXPECT_EQ(EuidReads(), readsAfterBuilding);

    // A hit checks only the source it found.
    ZDataSource* wanted = sources.at(17);
    const QUuid euid = wanted->GetEUID();
    const int readsBeforeTheHit = EuidReads();
    EXPECT_EQ(index.First(euid), wanted);
    EXPECT_EQ(EuidReads(), readsBeforeTheHit + 1);
}

// Appending and removing update the tables in place: nothing is read again.
TEST_F(SourceIndexTest, ChangesOfTheListAreFiledWithoutReadingTheListAgain)
{
    for (int i = 0; i < 20; ++i)
        index.Append(Make(QStringLiteral("Column %1").arg(i)));
    ASSERT_EQ(index.First(QUuid::createUuid()), nullptr);
    ASSERT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("none")), nullptr);
    const int readsAfterBuilding = EuidReads();

    CountingColumn* added = Make(QStringLiteral("Added"));
    index.Append(added);
    EXPECT_EQ(index.First(added->GetEUID()), added);
    EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("Added")), added);
    ASSERT_TRUE(index.Remove(sources.at(3)));
    EXPECT_FALSE(index.Remove(Make())) << "never registered";
    EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("Column 3")), nullptr);
    // Each change reads the EUID of its own source only, not the list's.
    EXPECT_LE(EuidReads(), readsAfterBuilding + 6);
}

// The repository reports renames and loads in place; these guard a change
// it was not told of, found through the hit it spoils.
TEST_F(SourceIndexTest, AnUntoldInPlaceChangeIsNotAnsweredUnderTheOldKey)
{
    CountingColumn* first = Make(QStringLiteral("First"));
    CountingColumn* second = Make(QStringLiteral("Second"));
    index.Append(first);
    index.Append(second);
    const QUuid old = first->GetEUID();
    ASSERT_EQ(index.First(old), first);
    ASSERT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("First")), first);

    LoadEuidInPlace(*first, second->GetEUID());
    EXPECT_EQ(index.First(old), nullptr);
    // Both carry one EUID now; the earlier in the list answers.
    EXPECT_EQ(index.First(second->GetEUID()), first);

    first->SetLongName(QStringLiteral("Renamed"));
    EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("First")), nullptr);
    EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("Renamed")), first);
}

// A removal unfiles the names the entry was filed under, not the ones its
// source answers now: a source renamed unannounced and then deleted leaves no
// entry behind that a later look-up of its old name would read.
TEST_F(SourceIndexTest, ASourceRenamedUnannouncedLeavesEveryTableWhenRemoved)
{
    CountingColumn* renamed = Make(QStringLiteral("Old"));
    CountingColumn* other = Make(QStringLiteral("Other"));
    index.Append(renamed);
    index.Append(other);
    ASSERT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("Old")), renamed);

    renamed->SetLongName(QStringLiteral("New"));
    ASSERT_TRUE(index.Remove(renamed));
    Destroy(renamed);
    EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("Old")), nullptr);
    EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameMatchKey, QStringLiteral("Old")), nullptr);
    EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("New")), nullptr);
    EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("Other")), other);
}

// The index reads names while it holds its lock; a column whose name comes
// from a look-up of another column takes it again on the same thread.
TEST_F(SourceIndexTest, ANameThatIsLookedUpInTheIndexIsReadWhileTheIndexRebuilds)
{
    CountingColumn* master = Make(QStringLiteral("Index"));
    FollowingColumn follower(index, master->GetEUID());
    index.Append(master);
    index.Append(&follower);
    ASSERT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("Index")), master);

    // Renamed unannounced: the hit on the old name is found out, and the
    // rebuild asks the follower, which asks the index.
    master->SetLongName(QStringLiteral("Row"));
    EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("Index")), nullptr);
    master->SetDeleted(true);
    EXPECT_EQ(index.FirstLiveNamed(SourceIndex::LongNameKey, QStringLiteral("Row")), &follower);
    index.Remove(&follower);
}

// Look-ups on another thread while the owner appends and removes: every
// registered source is found, the index never reads the list while it
// changes (run under ThreadSanitizer to see the difference).
TEST_F(SourceIndexTest, LookUpsOnAnotherThreadMeetNoListHalfChanged)
{
    constexpr int Count = 2000;
    std::vector<CountingColumn*> columns;
    for (int i = 0; i < Count; ++i)
        columns.push_back(Make(QStringLiteral("Column %1").arg(i)));
    std::atomic<int> registered{0};
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::thread reader([&] {
        while (!done) {
            const int known = registered.load();
            for (int i = 0; i < known; i += 97) {
                if (index.First(columns[static_cast<std::size_t>(i)]->TestColumn::GetEUID()) == nullptr)
                    ++misses;
            }
        }
    });
    for (int i = 0; i < Count; ++i) {
        index.Append(columns[static_cast<std::size_t>(i)]);
        registered = i + 1;
        if (i % 250 == 0)
            index.Invalidate();
    }
    for (int i = 0; i < 100; ++i)
        index.Remove(Make());
    done = true;
    reader.join();
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(sources.size(), Count);
}

}  // namespace
