/*
 * Checks an adapter that sits on an upstream source and applies one operation, chosen by an
 * integer type, to dependent values. Reads fetch from the source and are transformed on the way
 * back; writes and appends are turned into the inverse before they are passed on. The tests fill
 * the fake source's dependent values as input and inspect the edits it records. Types 1 to 7, 9
 * and 10 have an operation, other types leave values as they are. Name templates are registered
 * through static calls, so they belong to no single adapter and outlast the test that sets them.
 */
#include "data/analysis/ZQuickCalcAdapter.h"

#include "data/adapters/FakeSourceAdapter.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/values/ZAdapterSettings.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <cmath>
#include <limits>
#include <memory>

namespace ZQuickCalcAdapterTests {

namespace {

QDomElement ParseElement(QDomDocument& document, const QString& text)
{
    // EXPECT_TRUE does not leave the function, so malformed text is recorded as a failure and the
    // caller still gets whatever root element the document then has.
    EXPECT_TRUE(document.setContent(text));
    return document.documentElement();
}

TEST(QuickCalcAdapterTest, TheTypeIsTheAdaptersOneSetting)
{
    ZQuickCalcAdapter adapter(80, 3);
    EXPECT_EQ(adapter.GetAdapterType(), ZDataAdapterType::QuickCalculation);
    EXPECT_EQ(adapter.GetSettingCount(), 1);
    EXPECT_FALSE(adapter.PassesLiveData());
    ZAdapterSettings settings = adapter.GetAdapterSettings();
    EXPECT_EQ(settings.action, ZAdapterSettings::None);
    EXPECT_EQ(settings.adapterType, ZDataAdapterType::QuickCalculation);
    EXPECT_EQ(settings.rank, 80);
    EXPECT_EQ(settings.first.toInt(), 3);
    EXPECT_DOUBLE_EQ(settings.second.toDouble(), 0.0);
    EXPECT_FALSE(settings.third.isValid());

    // The first setting is the type itself: the change shows in GetQuickCalcType and in settings
    // taken afterwards, while the struct fetched above is a separate copy.
    adapter.SetSettingValue1(QVariant(7));
    EXPECT_EQ(adapter.GetQuickCalcType(), 7);
    EXPECT_EQ(adapter.GetAdapterSettings().first.toInt(), 7);

    const ZQuickCalcAdapter unset;
    EXPECT_EQ(unset.GetRank(), 75u);
    EXPECT_EQ(unset.GetQuickCalcType(), ZQuickCalcAdapter::NoType);
}

TEST(QuickCalcAdapterTest, AnElementSavedAndLoadedKeepsRankAndType)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataAdapter"));
    // The saving adapter is a temporary, so the 5 loaded below can have come only from the
    // element; a default adapter starts with NoType.
    ZQuickCalcAdapter(75, 5).SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("QuickCalcType")), QStringLiteral("5"));
    EXPECT_EQ(element.attribute(QStringLiteral("DataAdapterRank")), QStringLiteral("75"));

    ZQuickCalcAdapter loaded;
    EXPECT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetQuickCalcType(), 5);
    EXPECT_EQ(loaded.GetRank(), 75u);
}

TEST(QuickCalcAdapterTest, AMissingOrUnreadableTypeLoadsAsTypeZero)
{
    const char* const elements[] = {
        "<DataAdapter DataAdapterRank=\"75\"/>",
        "<DataAdapter DataAdapterRank=\"75\" QuickCalcType=\"\"/>",
        "<DataAdapter DataAdapterRank=\"75\" QuickCalcType=\"square\"/>",
        "<DataAdapter DataAdapterRank=\"75\" QuickCalcType=\"4.5\"/>",
    };
    for (const char* text : elements) {
        SCOPED_TRACE(text);
        QDomDocument document;
        // Starting from type 4 makes the fallback visible: loading has to overwrite the old type
        // with 0, not keep it. It also shows that "4.5" counts as unreadable and is not cut down
        // to 4.
        ZQuickCalcAdapter loaded(75, 4);
        loaded.LoadFromXml(ParseElement(document, QString::fromLatin1(text)));
        EXPECT_EQ(loaded.GetQuickCalcType(), 0);
    }
}

TEST(QuickCalcAdapterTest, ACloneKeepsAKnownTypeAndDropsAnUnknownOne)
{
    struct Case {
        int type;
        int cloned;
    };
    // Each pair is the type and the type of its clone. 8 is a gap inside the range, so it becomes
    // -1 just as 0 and 11 do, while its neighbours 7 and 9 survive.
    const Case cases[] = {{1, 1}, {7, 7}, {9, 9}, {10, 10}, {0, -1}, {8, -1}, {11, -1}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ZQuickCalcAdapter adapter(60, c.type);
        // Clone returns a raw pointer that the caller must delete; the dynamic_cast below only
        // borrows it.
        std::unique_ptr<ZDataAdapter> clone(adapter.Clone());
        auto* quick = dynamic_cast<ZQuickCalcAdapter*>(clone.get());
        ASSERT_NE(quick, nullptr);
        EXPECT_EQ(quick->GetQuickCalcType(), c.cloned);
        EXPECT_EQ(quick->GetRank(), 60u);
        EXPECT_EQ(quick->GetUpstream(), nullptr);
    }
}

TEST(QuickCalcAdapterTest, NamesAndUnitsAreDecoratedByType)
{
    // What the data engine registers at its start.
    ZQuickCalcAdapter::RegisterNameTemplate(4, QStringLiteral("$1/%1$"));
    ZQuickCalcAdapter::RegisterNameTemplate(7, QStringLiteral("$ln(%1)$"));
    struct Case {
        int type;
        const char* text;
        bool unitForm;
        const char* expected;
    };
    // In unit form type 7 gives an empty text instead of a decorated unit, whereas type 4
    // decorates "m/s" like a name. An empty text stays empty even though type 4 has a template,
    // which would otherwise give "$1/$". Types with no template registered here return the text as
    // it came.
    const Case cases[] = {
        {4, "Speed", false, "$1/Speed$"},
        {4, "m/s", true, "$1/m/s$"},
        {7, "Speed", false, "$ln(Speed)$"},
        {7, "m/s", true, ""},
        {6, "m/s", true, "m/s"},
        {6, "Speed", false, "Speed"},
        {1, "Speed", false, "Speed"},
        {4, "", true, ""},
        {99, "Speed", false, "Speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ZQuickCalcAdapter::DecorateName(c.type, QString::fromLatin1(c.text), c.unitForm),
                  QString::fromLatin1(c.expected));
    }
    // A second registration replaces the first at once. As the templates are shared, later tests
    // in this process see what is left here: "1/%1" for type 4 and "ln(%1)" for type 7.
    ZQuickCalcAdapter::RegisterNameTemplate(4, QStringLiteral("1/%1"));
    EXPECT_EQ(ZQuickCalcAdapter::DecorateName(4, QStringLiteral("x"), false), QStringLiteral("1/x"));
    ZQuickCalcAdapter::RegisterNameTemplate(7, QStringLiteral("ln(%1)"));
}

using AdapterTests::FakeSourceAdapter;
using AdapterTests::Number;

// Clears the kind bits before setting the imaginary one, so that the value does not carry a mix of
// two kinds; the attributes outside the mask stay as Number made them.
ZDataValue Imaginary(double value)
{
    ZDataValue v = Number(value);
    v.SetAttributes((v.GetAttributes() & ~ZDataValue::KindMask) | ZDataValue::KindImaginary);
    return v;
}

// A quick calculation over values held by a fake source.
struct QuickCalcChain {
    explicit QuickCalcChain(int type, const QVector<ZDataValue>& values) : quick(80, type)
    {
        source.dependent = values;
        quick.SetUpstream(&source);
    }
    ~QuickCalcChain() { quick.DetachUpstream(); }

    // Members are destroyed in reverse order, so quick goes before the source it points to, and
    // the destructor body has already detached it by then. Keep source declared first.
    FakeSourceAdapter source;
    ZQuickCalcAdapter quick;
};

TEST(QuickCalcAdapterTest, ReadsTransformEveryValidValueByType)
{
    struct Case {
        int type;
        double stored;
        double read;
    };
    // Rows are type, stored value and value read. Type 5 is the inverse square, 1/2² = 0.25; type
    // 9 multiplies by five, 1.5 to 7.5; type 10 divides by 2π, so 6.283… reads as 1. Types 8, 11
    // and -1 have no operation and give back the 3.
    const Case cases[] = {
        {1, -3, 9},     {2, -2, -8},          {3, 9, 3},        {4, 4, 0.25},          {5, 2, 0.25},
        {6, 2.5, -2.5}, {7, std::exp(2.0), 2}, {9, 1.5, 7.5},    {10, 6.283185307179586, 1},
        {8, 3, 3},      {11, 3, 3},           {-1, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QuickCalcChain chain(c.type, {Number(c.stored)});
        ZDataValue value;
        const ZDataResultCode code = chain.quick.GetDependentValue(0, value);
        const bool operation = (c.type >= 1 && c.type <= 7) || c.type == 9 || c.type == 10;
        // For a type without an operation the single read answers InvalidValue although it
        // delivers the unchanged number. The block read below answers NoError for the same types,
        // so only the single read reveals them.
        EXPECT_EQ(code, operation ? ZDataResultCode::NoError : ZDataResultCode::InvalidValue);
        EXPECT_NEAR(value.ToDouble(), c.read, 1e-12);

        unsigned count = 1;
        QVector<ZDataValue> block;
        EXPECT_EQ(chain.quick.GetDependentValues(0, count, block), ZDataResultCode::NoError);
        ASSERT_EQ(block.size(), 1);
        EXPECT_NEAR(block[0].ToDouble(), c.read, 1e-12);
    }
    // ln of a negative value is not a number.
    QuickCalcChain logarithm(7, {Number(-1)});
    ZDataValue value;
    logarithm.quick.GetLastDependentValue(value);
    EXPECT_TRUE(std::isnan(value.ToDouble()));
}

TEST(QuickCalcAdapterTest, TheSquareRootOfANegativeIsImaginaryAndASignedWriteComesBack)
{
    QuickCalcChain chain(3, {Number(-4), Number(0)});
    ZDataValue root;
    ASSERT_EQ(chain.quick.GetDependentValue(0, root), ZDataResultCode::NoError);
    EXPECT_TRUE(root.IsImaginary());
    // The stored number is the magnitude, √4 = 2; the imaginary attribute carries the rest.
    EXPECT_EQ(root.GetStoredValue(), 2.0);

    // Writing through a square root stores the square, which loses the sign: -2 is stored as 4.
    // The NegatedSquare attribute keeps it, so the later read gives -2 and not 2, and as a real
    // value, unlike the root of -4 above.
    ASSERT_EQ(chain.quick.SetPoint(1, Number(1), Number(-2)), ZDataResultCode::NoError);
    ASSERT_EQ(chain.source.edits.size(), 1);
    const ZDataValue stored = chain.source.edits[0].dependent.value(0);
    EXPECT_EQ(stored.ToDouble(), 4.0);
    EXPECT_TRUE(stored.GetAttributes() & ZDataValue::NegatedSquare);
    // The recorded edit goes into the source as a whole, because the bare number 4 without its
    // attributes would read back as 2.
    chain.source.dependent[1] = stored;
    ZDataValue back;
    chain.quick.GetDependentValue(1, back);
    EXPECT_EQ(back.ToDouble(), -2.0);
    EXPECT_FALSE(back.IsImaginary());
}

TEST(QuickCalcAdapterTest, ImaginaryAndEmptyValuesByType)
{
    for (int type : {1, 2, 3, 4, 5, 6, 7, 9, 10}) {
        SCOPED_TRACE(type);
        // One empty value and 3i. Squaring gives (3i)² = -9 and the inverse square -1/9, both
        // real; the other types hand 3i on unchanged, and the empty value stays empty for every
        // type in the list.
        QuickCalcChain chain(type, {ZDataValue(), Imaginary(3)});
        unsigned count = 2;
        QVector<ZDataValue> values;
        ASSERT_EQ(chain.quick.GetDependentValues(0, count, values), ZDataResultCode::NoError);
        EXPECT_FALSE(values[0].IsPresent());
        if (type == 1) {
            // An imaginary squares to the real −x².
            EXPECT_FALSE(values[1].IsImaginary());
            EXPECT_EQ(values[1].ToDouble(), -9.0);
        } else if (type == 5) {
            EXPECT_FALSE(values[1].IsImaginary());
            EXPECT_NEAR(values[1].ToDouble(), -1.0 / 9.0, 1e-15);
        } else {
            EXPECT_TRUE(values[1].IsImaginary());
            EXPECT_EQ(values[1].GetStoredValue(), 3.0);
        }
    }
}

TEST(QuickCalcAdapterTest, WritesStoreTheInverseAndOtherEditsPassThrough)
{
    struct Case {
        int type;
        double written;
        double stored;
    };
    // The stored values undo the read: type 1 keeps √9 = 3, type 5 keeps 1/√0.25 = 2, type 7 keeps
    // e⁰ = 1 and type 9 keeps 10/5 = 2. Type 8 has no operation, so its 3 passes as it is. Type 3
    // has its own test above because of the sign.
    const Case cases[] = {{1, 9, 3}, {2, -8, -2}, {4, 0.5, 2}, {5, 0.25, 2}, {6, 1, -1},
                          {7, 0, 1}, {9, 10, 2},  {10, 1, 6.283185307179586}, {8, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QuickCalcChain chain(c.type, {Number(0), Number(0)});
        const ZDataValue written = Number(c.written);
        chain.quick.WritePoint(0, Number(0), written);
        chain.quick.AppendPoint(Number(2), written);
        chain.quick.SetDependentValues(0, {written, written});
        chain.quick.AppendPoints({Number(3)}, {written});
        // Each of the four calls must arrive as one edit, a block as a single edit too, and in
        // call order, which is why index 0 below is the WritePoint.
        ASSERT_EQ(chain.source.edits.size(), 4);
        for (const AdapterTests::ReceivedEdit& edit : chain.source.edits) {
            SCOPED_TRACE(edit.operation.toStdString());
            ASSERT_FALSE(edit.dependent.isEmpty());
            EXPECT_NEAR(edit.dependent[0].ToDouble(), c.stored, 1e-12);
        }
        // The caller's value is not changed.
        EXPECT_EQ(written.ToDouble(), c.written);
        EXPECT_EQ(chain.source.edits[0].independent.value(0).ToDouble(), 0.0);
    }
}

TEST(QuickCalcAdapterTest, WithoutAnUpstreamReadsAndWritesAnswerNoConnectionButTransformsApply)
{
    ZQuickCalcAdapter quick(80, 4);
    ZDataValue value = Number(2);
    EXPECT_EQ(quick.GetDependentValue(0, value), ZDataResultCode::NoDataConnection);
    // The value is still 2 and not 0.5: without a successful read the transform is not applied.
    EXPECT_EQ(value.ToDouble(), 2.0);
    EXPECT_EQ(quick.WritePoint(0, Number(0), Number(1)), ZDataResultCode::NoDataConnection);
    // TransformValue works on the caller's value in place and needs no upstream.
    quick.TransformValue(value);
    EXPECT_EQ(value.ToDouble(), 0.5);
    EXPECT_TRUE(quick.IsReadOnly());
    EXPECT_EQ(quick.GetIndexMode(), 1);

    FakeSourceAdapter failing;
    failing.dependent = {Number(4)};
    failing.failWith = ZDataResultCode::InvalidIndex;
    quick.SetUpstream(&failing);
    ZDataValue untouched = Number(4);
    // The upstream's error code comes back as it is, and the reciprocal is skipped: 4 stays 4
    // instead of becoming 0.25.
    EXPECT_EQ(quick.GetLastDependentValue(untouched), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(untouched.ToDouble(), 4.0);
    // failing was declared after quick and is destroyed first, so without this call quick would be
    // left holding a pointer to a dead source.
    quick.DetachUpstream();
}

TEST(QuickCalcAdapterTest, ChangingTheTypeReplacesTheOperation)
{
    QuickCalcChain chain(1, {Number(3)});
    ZDataValue value;
    chain.quick.GetDependentValue(0, value);
    EXPECT_EQ(value.ToDouble(), 9.0);
    chain.quick.SetQuickCalcType(QVariant(6));
    EXPECT_EQ(chain.quick.GetProcessor().GetType(), 6);
    chain.quick.GetDependentValue(0, value);
    // The new operation works on the stored 3, not on the 9 read before, since reading leaves the
    // source as it was.
    EXPECT_EQ(value.ToDouble(), -3.0);
    chain.quick.SetQuickCalcType(QVariant(8));
    // An unknown type leaves a processor of type -1 in place of the old one, so the next read
    // neither negates nor squares.
    EXPECT_EQ(chain.quick.GetProcessor().GetType(), -1);
    EXPECT_EQ(chain.quick.GetDependentValue(0, value), ZDataResultCode::InvalidValue);
    EXPECT_EQ(value.ToDouble(), 3.0);
}

}  // namespace

}  // namespace ZQuickCalcAdapterTests
