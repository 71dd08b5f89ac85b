// Damaged workbook elements, the kind a crash during a save or a hand edit
// leaves, read from the fuzz corpora: after one load and save, a second load
// of that text and a save write the same text.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtXml/QDomDocument>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "data/bundles/kinds/ZDataBundleFFT.h"
#include "data/bundles/base/ZDataBundleFace.h"
#include "data/bundles/kinds/ZDataBundleHistogram.h"
#include "data/bundles/selections/ZSelectionSet.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/printers/TreeXmlSupport.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "data/values/ZDataToken.h"
#include "fuzz/data/BundleFuzzColumn.h"
#include "fuzz/support/RoundTrip.h"
#include "support/Fixtures.h"
#include "support/TestLocale.h"

namespace {

// The columns the bundle corpora name.
const QUuid BundleColumn{QStringLiteral("{4f1c2b5e-0a6d-4c1e-9b7a-2d3e4f5a6b7c}")};
// Each data set id belongs to the column above it. SetUp registers the two as a pair and the
// bundles' tokens name the same pair, so a change here must match the ids written in the corpus
// files.
const QUuid BundleDataSet{QStringLiteral("{7d9e1f20-3b4c-4d5e-8f60-718293a4b5c6}")};
const QUuid HistogramColumn{QStringLiteral("{5a2d3c6f-1b7e-4d2f-8c8b-3e4f5a6b7c8d}")};
const QUuid HistogramDataSet{QStringLiteral("{8e0f2a31-4c5d-4e6f-9071-8293a4b5c6d7}")};

using LoadAndSave = std::function<void(const QDomElement&, QDomDocument&)>;

// A minimal concrete bundle with its inputs in place before anything is loaded: the first names
// the registered bundle column, the second is a default-made token that names none.
class TwoInputBundle final : public ZDataBundleFace {
public:
    TwoInputBundle() : ZDataBundleFace(nullptr)
    {
        // The qualified call runs the base class's version directly, whatever ZDataBundleFace may
        // define under that name.
        ZDataBundle::AddInput(ZDataToken(BundleColumn, BundleDataSet, 0, -1));
        ZDataBundle::AddInput(ZDataToken());
    }

    // The const and the plain overload are separate functions, so both are overridden with one
    // answer; otherwise the kind would depend on whether the caller holds a const bundle.
    int GetBundleKind() const override { return 2; }
    int GetBundleKind() override { return 2; }
};

// Each element through its public load and save, into an object made fresh
// as its owner makes it before a load.
void RunParametersRound(const QDomElement& element, QDomDocument& saved)
{
    ZDataParameterManager& store = *ZDataParameterManager::Current();
    // The store comes from a static accessor and is not made anew here, so the reset is what keeps
    // one round's content out of the next.
    store.Reset();
    store.LoadFromXml(element);
    QDomElement root = CalculatorTest::NewRoot(saved, QStringLiteral("RunParameters"));
    store.SaveToXml(root);
}

void SelectionsRound(const QDomElement& element, QDomDocument& saved)
{
    ZSelectionSet set;
    set.LoadFromXml(element);
    QDomElement root = CalculatorTest::NewRoot(saved, QStringLiteral("Selections"));
    set.SaveToXml(root);
}

void RepositoryRound(const QDomElement& element, QDomDocument& saved)
{
    // Replacing the repository also drops the columns SetUp registered, so the saved text comes
    // from the loaded element alone. The new repository stays as the current one, and TearDown or
    // the next round destroys it.
    ZDataRepository::Destroy();
    ZDataRepository::Create();
    ZDataRepository::Instance()->LoadFromXml(element);
    QDomElement root = CalculatorTest::NewRoot(saved, QStringLiteral("DataRepository"));
    ZDataRepository::Instance()->SaveToXml(root);
}

void BundleRound(const QDomElement& element, QDomDocument& saved)
{
    TwoInputBundle bundle;
    bundle.LoadFromXml(element);
    FuzzSupport::SaveBundle(bundle, saved);
}

void HistogramRound(const QDomElement& element, QDomDocument& saved)
{
    ZDataBundleHistogram histogram(nullptr);
    // The input is set before the load, so the element is read into a histogram that already has
    // its source column.
    histogram.SetInputSource(0, ZDataToken(HistogramColumn, HistogramDataSet, 0, -1));
    histogram.LoadFromXml(element);
    FuzzSupport::SaveBundle(histogram, saved);
}

void FFTRound(const QDomElement& element, QDomDocument& saved)
{
    // Unlike the histogram, this bundle gets no input before the load; whatever it saves comes
    // from its defaults and the element.
    ZDataBundleFFT bundle(nullptr);
    bundle.LoadFromXml(element);
    FuzzSupport::SaveBundle(bundle, saved);
}

// The calculator keeps the repository's columns, so it lives only as long
// as one round.
void ContainerRound(const QDomElement& element, QDomDocument& saved)
{
    ZCalcManager::Create();
    ZCalcManager& manager = *ZCalcManager::Instance();
    manager.Reset();
    ZCalcScopeContainer& workbook = *manager.GetScopeContainer(ZCalcManager::ScopeWorkbook);
    workbook.LoadFromXml(element);
    QDomElement root = CalculatorTest::NewRoot(saved, QStringLiteral("Container"));
    // The workbook scope is reached through the manager, so it has to be saved before the manager
    // is destroyed.
    workbook.SaveToXml(root);
    ZCalcManager::Destroy();
}

// One corpus file, given by its folder and its name as on disk, with the function that loads and
// saves that kind of element.
struct RoundTripCase {
    const char* corpus;
    const char* file;
    LoadAndSave round;
};

// Folder and file name together also make the test's name, so two rows must still differ once
// punctuation has become underscores.
const RoundTripCase Cases[] = {
    {"RunParametersXml", "set-without-id", RunParametersRound},
    {"RunParametersXml", "trial-set-without-id", RunParametersRound},
    {"RunParametersXml", "runs-trials-presets", RunParametersRound},
    {"RunParametersXml", "repeated-definition", RunParametersRound},
    {"RunParametersXml", "legacy-number-with-the-users-flag", RunParametersRound},
    {"SelectionXml", "without-token-and-range", SelectionsRound},
    {"SelectionXml", "value-range-and-all", SelectionsRound},
    {"SelectionXml", "empty-with-rows", SelectionsRound},
    {"SelectionXml", "everything-with-rows", SelectionsRound},
    {"SelectionXml", "everything-of-a-value-range", SelectionsRound},
    {"ScopeContainerXml", "operands-without-types.xml", ContainerRound},
    {"ScopeContainerXml", "formulas.xml", ContainerRound},
    {"ScopeContainerXml", "reference-with-malformed-euid.xml", ContainerRound},
    {"ScopeContainerXml", "rows-that-pay-for-no-gap.xml", ContainerRound},
    {"ScopeContainerXml", "arguments-without-a-first.xml", ContainerRound},
    {"ScopeContainerXml", "arguments-that-are-dropped.xml", ContainerRound},
    {"RepositoryXml", "data-set-without-attributes", RepositoryRound},
    {"RepositoryXml", "columns-and-duplicates", RepositoryRound},
    {"RepositoryXml", "unrestored-sensor-sharing-an-euid", RepositoryRound},
    {"BundleXml", "unknown-alignment-mode.xml", BundleRound},
    {"BundleXml", "hostile.xml", BundleRound},
    {"BundleXml", "quickcalc.xml", BundleRound},
    {"BundleXml", "repeated-input-with-the-input-rank.xml", BundleRound},
    {"HistogramXml", "adapters-missing-and-repeated.xml", HistogramRound},
    {"HistogramXml", "source-alignment-mode4.xml", HistogramRound},
    {"FFTBundleXml", "source-alignment-mode-1.xml", FFTRound},
    {"FFTBundleXml", "source-alignment-mode2.xml", FFTRound},
    {"FFTBundleXml", "source-alignment-mode3.xml", FFTRound},
};

// The data engine's repository with the bundles' columns and its parameter
// store.
class WorkbookRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {
protected:
    void SetUp() override
    {
        ZDataRepository::Create();
        FuzzSupport::AddBundleColumn(*ZDataRepository::Instance(), BundleColumn, BundleDataSet);
        FuzzSupport::AddBundleColumn(*ZDataRepository::Instance(), HistogramColumn, HistogramDataSet);
    }
    void TearDown() override { ZDataRepository::Destroy(); }

    static QByteArray CorpusFile(const RoundTripCase& c)
    {
        QFile file(TestSupport::FixturePath(QStringLiteral("fuzz/%1/%2")
                       .arg(QString::fromLatin1(c.corpus), QString::fromLatin1(c.file))));
        // A file that cannot be opened gives empty bytes, which do not parse as XML, so the test
        // fails at its first assertion and prints the file's name.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // As members, both are constructed before SetUp and destroyed after TearDown, so they are in
    // place for as long as the repository lives.
    TestSupport::StagingFolder staging;
    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
};

// The first saved text is the yardstick, not the corpus file: loading a damaged element may drop
// or repair parts of it, but what was then written has to survive another round unchanged.
TEST_P(WorkbookRoundTripTest, TheSecondRoundWritesTheFirstRoundsText)
{
    const RoundTripCase& c = GetParam();
    QDomDocument document;
    ASSERT_TRUE(document.setContent(CorpusFile(c))) << c.file;
    const FuzzSupport::RoundTripTexts texts = FuzzSupport::TwoRounds(document.documentElement(), c.round);
    // Two empty texts would compare equal, so a round that saves nothing has to be caught first.
    ASSERT_FALSE(texts.first.isEmpty());
    EXPECT_EQ(texts.second.toStdString(), texts.first.toStdString());
}

// A saved selection read back selects a point alike whether the point is
// read alone or marked in a block.
TEST(WorkbookSelectionRoundTrip, TheBlockMarkAgreesWithThePointTestAfterTwoRounds)
{
    struct MarkCase {
        const char* file;
        // The rows of values 0, 1, ... that the selection holds.
        std::vector<bool> selected;
    };
    // Row and value are the same number in each case. The last one expects values 1, 2 and 3 to be
    // selected and 0, 4 and 5 not.
    const MarkCase cases[] = {
        {"empty-with-rows", {false, false, false, false, false, false}},
        {"everything-with-rows", {true, true, true, true, true, true}},
        {"everything-of-a-value-range", {false, true, true, true, false, false}},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(TestSupport::FixturePath(QStringLiteral("fuzz/SelectionXml/%1").arg(QString::fromLatin1(c.file))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument document;
        ASSERT_TRUE(document.setContent(file.readAll()));
        // Its text comes back unchanged (the table above); the set is read
        // back from the first save, as the next open reads it.
        QDomDocument saved;
        SelectionsRound(document.documentElement(), saved);
        ZSelectionSet set;
        set.LoadFromXml(saved.documentElement());
        QVector<ZDataValue> block;
        for (std::size_t row = 0; row < c.selected.size(); ++row)
            block.append(ZDataValue(static_cast<double>(row)));
        // The marks are written into the block's own values as an attribute bit, which the loop
        // below reads back. The block starts at row 0, so an index into it is also the row number.
        set.MarkSelectedValues(0, block, false);
        for (int row = 0; row < block.size(); ++row) {
            const bool marked = (block[row].GetAttributes() & ZDataValue::Selected) != 0;
            EXPECT_EQ(marked, c.selected[static_cast<std::size_t>(row)]) << "row " << row;
            // The point test gets a newly made value, not the one from the block, so it cannot
            // simply see the mark already set there. For row 2 of the last case both ways must
            // answer true.
            EXPECT_EQ(set.ContainsPoint(row, ZDataValue(static_cast<double>(row))), marked) << "row " << row;
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name. "BundleXml" with
// "hostile.xml" becomes "BundleXml_hostile_xml".
std::string CaseName(const ::testing::TestParamInfo<RoundTripCase>& info)
{
    std::string name = std::string(info.param.corpus) + "_" + info.param.file;
    for (char& ch : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpora, WorkbookRoundTripTest, ::testing::ValuesIn(Cases), CaseName);

}  // namespace
