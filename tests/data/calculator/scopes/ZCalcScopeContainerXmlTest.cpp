/*
 * Checks that calculator scopes survive a trip through XML: formulas are parsed into the manager's
 * workbook container, written as Container elements, changed or reordered as XML, and loaded back.
 * The tests then compare row texts, validity codes, row counts and the saved element with what
 * went in. The fixture's manager is the state behind every helper. A container that already holds
 * rows refuses a load, so a test clears the workbook or resets the manager before loading into it.
 * The later tests concentrate on order: rows that read names defined further down, sparse or
 * repeated indices, and formulas that read each other in a circle.
 */
#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>
#include <QtCore/QUuid>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>
#include <utility>

#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/manager/CalcManagerFixture.h"
#include "data/calculator/parser/ICalculationParser.h"
#include "data/calculator/printers/TreeXmlSupport.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "support/LogCapture.h"

namespace CalculatorTest {
namespace {

// The "Container" and "CalculationManager" elements, saved from and loaded
// into the manager's real containers.
class ContainerXmlTest : public CalcManagerTest {
protected:
    // Parses one formula into the workbook and returns the row it landed on. With row -1 it goes
    // after the last row, so a first call gives 0 and a call after two existing rows gives 2. The
    // parser is reset on both sides, so that no state passes from one formula to the next.
    int Store(const QString& text, int row = -1)
    {
        ZCalcParserLib::ICalculationParser* parser = manager->GetCalculationParser();
        parser->Reset();
        const int stored = parser->ParseAndStore(text, ZCalcManager::ScopeWorkbook, row, false, QUuid(), nullptr);
        parser->Reset();
        return stored;
    }
    ZCalcScopeContainer& Workbook() { return *manager->GetScopeContainer(ZCalcManager::ScopeWorkbook); }
    // Gives an empty string for a row without an expression, so a wrong row shows up as a failed
    // comparison and not as a null access.
    QString TextOf(int row)
    {
        ZCalcParserLib::ICalculationExpressionAccess* access = Workbook().GetExpressionAccess(row);
        return access ? access->GetText(0) : QString();
    }
    QDomElement SaveManager(QDomDocument& document)
    {
        QDomElement element = NewRoot(document, QStringLiteral("CalculationManager"));
        manager->SaveToXml(element);
        return element;
    }
    QDomElement SaveWorkbook(QDomDocument& document)
    {
        QDomElement element = NewRoot(document, QStringLiteral("Container"));
        Workbook().SaveToXml(element);
        return element;
    }
    // A workbook "Container" element with the rows given as (index, text).
    bool LoadRows(const QString& attributes, const QList<std::pair<int, QString>>& rows)
    {
        // The workbook must be empty on entry, because the loop below takes the first Expression
        // element of the save as the formula it has just stored. A leftover row would be copied in
        // its place.
        QDomDocument source;
        QDomElement saved = NewRoot(source, QStringLiteral("Container"));
        for (const auto& [index, text] : rows) {
            // Each formula is parsed alone in an empty workbook, so a name from another row is
            // unknown to it. For b = a + 1 the saved row therefore holds an unresolved a, even
            // when a = 1 comes earlier in the list, and resolving it is left to the load.
            Store(text);
            QDomDocument one;
            const QDomElement row = SaveWorkbook(one).firstChildElement(QStringLiteral("Expression"));
            // The row belongs to the temporary document, so it has to be imported before it can be
            // appended here. The deep import brings its child nodes along.
            QDomElement copy = source.importNode(row, true).toElement();
            // The formula was saved at row 0, the first row of an empty workbook. Overwriting the
            // attribute is what lets a test ask for gaps, duplicates and huge indices.
            copy.setAttribute(QStringLiteral("Index"), index);
            saved.appendChild(copy);
            // Clearing makes the next formula land on row 0 again, and after the last one it
            // leaves the empty container that LoadFromXml insists on.
            Workbook().Clear(true);
        }
        QDomDocument document;
        // The attributes are pasted in as raw XML text, so a test can leave out Count or give one
        // that disagrees with the rows. Both arguments go through a single arg call, which
        // replaces the markers in one pass and does not touch a percent sign inside a formula.
        const QDomElement element =
            ParseRoot(QStringLiteral("<Container Scope=\"1\" %1>%2</Container>")
                          .arg(attributes, InnerXml(saved)),
                      document);
        return Workbook().LoadFromXml(element);
    }
    static QString InnerXml(const QDomElement& element)
    {
        // Writes the child nodes without the element's own tag, since the caller wraps them in a
        // new Container. An indent of -1 adds no whitespace between them.
        QString text;
        QTextStream stream(&text);
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
            child.save(stream, -1);
        return text;
    }
    static QList<int> IndicesOf(const QDomElement& element)
    {
        // Keeps document order, so comparing the list also checks the order in which the rows were
        // written. A missing Index would read as 0.
        QList<int> indices;
        for (QDomElement row = element.firstChildElement(QStringLiteral("Expression")); !row.isNull();
             row = row.nextSiblingElement(QStringLiteral("Expression")))
            indices.append(row.attribute(QStringLiteral("Index")).toInt());
        return indices;
    }
};

TEST_F(ContainerXmlTest, AfterResetTheManagerWritesScopeTwoThenOneWithoutFormulas)
{
    QDomDocument document;
    const QDomElement element = SaveManager(document);
    const QDomElement constants = element.firstChildElement(QStringLiteral("Container"));
    ASSERT_FALSE(constants.isNull());
    EXPECT_EQ(constants.attribute("Scope"), "2");
    EXPECT_EQ(constants.attribute("Count"), "0") << "pi and e are symbols, not rows";
    EXPECT_EQ(constants.attribute("RulesVersion"), "1.1");
    EXPECT_TRUE(constants.firstChildElement().isNull());
    // Stepping from the constants to the next sibling pins the order of the two scopes, and the
    // unnamed sibling check at the end catches an extra element of whatever name.
    const QDomElement workbook = constants.nextSiblingElement(QStringLiteral("Container"));
    ASSERT_FALSE(workbook.isNull());
    EXPECT_EQ(workbook.attribute("Scope"), "1");
    EXPECT_EQ(workbook.attribute("Count"), "0");
    EXPECT_TRUE(workbook.nextSiblingElement().isNull()) << "the internal scope is never written";
}

TEST_F(ContainerXmlTest, BlankRowsAreWrittenWithTheirIndexAndCounted)
{
    ASSERT_EQ(Store(QStringLiteral("a = 1")), 0);
    // InsertRow returns 0 here although the blank row becomes row 1, so the result is not the new
    // index. The next formula landing on row 2 shows where the blank one went.
    ASSERT_EQ(Workbook().InsertRow(-1), 0);
    ASSERT_EQ(Store(QStringLiteral("b = a + 1")), 2);
    ASSERT_EQ(Workbook().GetRowCount(), 3);
    QDomDocument document;
    const QDomElement element = SaveWorkbook(document);
    EXPECT_EQ(element.attribute("Scope"), "1");
    EXPECT_EQ(element.attribute("Count"), "3");
    EXPECT_EQ(IndicesOf(element), (QList<int>{0, 1, 2}));
}

TEST_F(ContainerXmlTest, GapsInTheIndicesLoadAsPlaceholdersThatAreNeverWritten)
{
    // Indices 0 and 3 leave rows 1 and 2 without an element, and the load fills them so that b = 2
    // keeps its row.
    ASSERT_TRUE(LoadRows(QStringLiteral("Count=\"4\" RulesVersion=\"1.1\""),
                         {{0, QStringLiteral("a = 1")}, {3, QStringLiteral("b = 2")}}));
    ASSERT_EQ(Workbook().GetRowCount(), 4);
    EXPECT_TRUE(Workbook().IsRowEmpty(1));
    EXPECT_TRUE(Workbook().IsRowEmpty(2));
    EXPECT_EQ(Workbook().GetRow(1)->GetExpression(), nullptr) << "a placeholder holds no expression";
    EXPECT_EQ(Workbook().FindFirstBlankRow(), -1) << "placeholders are not blank rows";
    EXPECT_EQ(TextOf(3), QStringLiteral("b = 2"));
    QDomDocument document;
    const QDomElement element = SaveWorkbook(document);
    // The count covers the placeholders too, so it stays 4 with just two Expression elements below
    // it. That difference is what lets a later load see the gap.
    EXPECT_EQ(element.attribute("Count"), "4");
    EXPECT_EQ(IndicesOf(element), (QList<int>{0, 3}));
}

TEST_F(ContainerXmlTest, FormulasResolveInDependencyOrderWhateverTheirRowOrder)
{
    // Each row reads the one below it, so working from the top down would meet unknown names
    // first. Solved by dependency, a is 1, b is 1 + 1 = 2 and c is 2 * 10 = 20.
    ASSERT_TRUE(LoadRows(QStringLiteral("Count=\"3\" RulesVersion=\"1.1\""),
                         {{0, QStringLiteral("c = b * 10")}, {1, QStringLiteral("b = a + 1")},
                          {2, QStringLiteral("a = 1")}}));
    const struct {
        int row;
        double value;
    } expected[] = {{0, 20.0}, {1, 2.0}, {2, 1.0}};
    for (const auto& e : expected) {
        ZCalcParserLib::ICalculationExpressionAccess* access = Workbook().GetExpressionAccess(e.row);
        ASSERT_NE(access, nullptr) << e.row;
        EXPECT_EQ(access->GetValidity(), 0) << e.row;
        bool valid = false;
        ZDataValue value;
        // Two answers are checked: the returned flag, and the separate valid flag set through the
        // first argument.
        ASSERT_TRUE(Workbook().GetExpression(e.row)->GetConstantValue(valid, value)) << e.row;
        EXPECT_TRUE(valid) << e.row;
        EXPECT_EQ(value.ToDouble(), e.value) << e.row;
    }
}

// Every stored formula loads, however sparse its indices; only the
// placeholders a gap makes are bounded, and a gap past them closes up.
TEST_F(ContainerXmlTest, EveryStoredFormulaLoadsAndSavesAgainWhateverItsIndex)
{
    // In the third case the rows come out of order, and in the fourth Count is smaller than the
    // number of formulas, yet none is dropped. Index 2000000000 there ends on row 2, right after
    // the highest row that kept its index. In the last case 1000 keeps its index, while 5000 would
    // need 3999 more placeholders and moves to row 1001.
    const struct {
        QString attributes;
        QList<std::pair<int, QString>> stored;
        QList<int> loadedRows;  // the row of each stored formula, in order
        // True when a formula ends on another row than its index asked for, which the load must
        // report in the log.
        bool moved;
    } cases[] = {
        {QStringLiteral("Count=\"5\""), {{0, QStringLiteral("a = 1")}, {4, QStringLiteral("b = 2")}}, {0, 4}, false},
        {QString(), {{2, QStringLiteral("a = 1")}}, {2}, false},
        {QString(), {{0, QStringLiteral("a = 1")}, {2, QStringLiteral("b = 2")}, {1, QStringLiteral("c = 3")}},
         {0, 2, 1}, false},
        {QStringLiteral("Count=\"2\""),
         {{0, QStringLiteral("a = 1")}, {2000000000, QStringLiteral("b = 2")}, {1, QStringLiteral("c = 3")}},
         {0, 2, 1}, true},
        {QStringLiteral("Count=\"2147483647\""),
         {{0, QStringLiteral("a = 1")}, {2147483646, QStringLiteral("b = 2")}}, {0, 1}, true},
        // A gap within the placeholders stays while a later one past them closes.
        {QString(), {{1000, QStringLiteral("a = 1")}, {5000, QStringLiteral("b = 2")}}, {1000, 1001}, true},
    };
    for (const auto& c : cases) {
        Workbook().Clear(true);
        // A new capture for each case keeps a message from an earlier load from satisfying this
        // one.
        TestSupport::LogCapture log;
        ASSERT_TRUE(LoadRows(c.attributes, c.stored));
        QList<int> indices;
        for (int i = 0; i < c.stored.size(); ++i) {
            EXPECT_EQ(TextOf(c.loadedRows[i]), c.stored[i].second) << c.stored[i].first;
            indices.append(c.loadedRows[i]);
        }
        // The save writes in row order while the case lists storage order, so 0, 2, 1 has to
        // become 0, 1, 2 before the comparison. The last entry then also gives the row count, for
        // example 1001 + 1 = 1002.
        std::sort(indices.begin(), indices.end());
        EXPECT_EQ(Workbook().GetRowCount(), indices.back() + 1);
        EXPECT_EQ(log.Contains(QStringLiteral("ZCalcScopeContainer::LoadFromXml: the formula with index")), c.moved);

        // The save writes every formula, and reads back as it loaded.
        QDomDocument document;
        const QDomElement saved = SaveWorkbook(document);
        EXPECT_EQ(IndicesOf(saved), indices);
        const QString text = CanonicalText(saved);
        // The saved element is independent of the container, so the workbook can be emptied and
        // filled again from it.
        Workbook().Clear(true);
        ASSERT_TRUE(Workbook().LoadFromXml(saved));
        QDomDocument again;
        EXPECT_EQ(CanonicalText(SaveWorkbook(again)), text);
    }
}

TEST_F(ContainerXmlTest, ALoadedFormulaThatFailsItsCheckHasNoEvaluator)
{
    QDomDocument source;
    // The formula is stored while its column exists, which gives a well-formed element to alter.
    // Parsing the unknown name directly would test the parser and not the load.
    ASSERT_EQ(Store(QStringLiteral("[Voltage] + 1")), 0);
    QString xml;
    QTextStream stream(&xml);
    SaveWorkbook(source).save(stream, -1);
    Workbook().Clear(true);
    // The same formula over a column the workbook does not hold.
    xml.replace(voltage->GetEUID().toString(), QUuid::createUuid().toString());
    // Both the EUID and the name are replaced, so the column can be found by neither of them.
    xml.replace(QStringLiteral("Voltage"), QStringLiteral("nosuch"));
    QDomDocument document;
    ASSERT_TRUE(Workbook().LoadFromXml(ParseRoot(xml, document)));
    ZCalcParserLib::ICalculationExpressionAccess* access = Workbook().GetExpressionAccess(0);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->GetValidity(), 33);
    // The -7 is a marker: it is still there afterwards only if the failed evaluation leaves the
    // output alone. Treating the missing column as 0 would have given 0 + 1 = 1.
    ZDataValue value(-7.0);
    EXPECT_EQ(Workbook().GetExpression(0)->EvaluateAt(ZDataValue(0.0), value), 4);
    EXPECT_EQ(value.ToDouble(), -7.0) << "no value of 1 for a formula without its column";
}

TEST_F(ContainerXmlTest, TheLaterElementOfAnIndexWinsAndAFilledContainerRefusesALoad)
{
    // Both elements claim index 0. The second replaces the first and adds no row, so the count
    // stays 1.
    ASSERT_TRUE(LoadRows(QStringLiteral("Count=\"1\""), {{0, QStringLiteral("a = 1")}, {0, QStringLiteral("a = 5")}}));
    ASSERT_EQ(Workbook().GetRowCount(), 1);
    EXPECT_EQ(TextOf(0), QStringLiteral("a = 5"));

    QDomDocument document;
    // Even the container's own save is refused while it holds a row, and the refusal leaves that
    // row unchanged.
    const QDomElement element = SaveWorkbook(document);
    EXPECT_FALSE(Workbook().LoadFromXml(element)) << "rows would be lost";
    EXPECT_EQ(TextOf(0), QStringLiteral("a = 5"));
}

TEST_F(ContainerXmlTest, ASaveLoadedIntoAResetCalculatorSavesTheSameElement)
{
    // The rows mix a constant, a column reference, a blank row, a function call with a built-in
    // constant, and a formula without a name, so that each kind goes through the round trip.
    ASSERT_EQ(Store(QStringLiteral("a = 2")), 0);
    ASSERT_EQ(Store(QStringLiteral("v = [Voltage] * a")), 1);
    ASSERT_EQ(Workbook().InsertRow(-1), 0);
    ASSERT_EQ(Store(QStringLiteral("w = pow(a, 3) - e")), 3);
    ASSERT_EQ(Store(QStringLiteral("a + 1")), 4);
    QDomDocument first;
    const QDomElement saved = SaveManager(first);
    // The first Container is the constants scope, so the workbook's rows are in the second.
    ASSERT_EQ(IndicesOf(saved.firstChildElement("Container").nextSiblingElement("Container")),
              (QList<int>{0, 1, 2, 3, 4}));

    manager->Reset();
    ASSERT_EQ(Workbook().GetRowCount(), 0);
    ASSERT_TRUE(manager->LoadFromXml(saved));
    EXPECT_EQ(TextOf(1), QStringLiteral("v = [Voltage] * a"));
    EXPECT_EQ(TextOf(3), QStringLiteral("w = pow(a, 3) - e"));
    QDomDocument second;
    EXPECT_EQ(CanonicalText(SaveManager(second)), CanonicalText(saved));
}

TEST_F(ContainerXmlTest, LoadingScopeTwoDefinesTheConstantsAgainAndUnknownScopesAreSkipped)
{
    const CalcSymbol* pi = manager->GetScopeContainer(ZCalcManager::ScopeConstants)->FindSymbol("\xCF\x80");
    ASSERT_NE(pi, nullptr);
    // The EUID is copied before the load, because the load defines the constant again and the old
    // symbol pointer must not be relied on afterwards.
    const QUuid before = pi->euid;
    QDomDocument document;
    const QDomElement element = ParseRoot(
        QStringLiteral("<CalculationManager><Container Scope=\"2\" Count=\"0\" RulesVersion=\"1.1\"/>"
                       "<Container Scope=\"7\" Count=\"0\"/><Container Scope=\"x\"/></CalculationManager>"),
        document);
    // Neither the unknown scope 7 nor the scope that is not a number makes the load fail.
    EXPECT_TRUE(manager->LoadFromXml(element));
    const CalcSymbol* loaded = manager->GetScopeContainer(ZCalcManager::ScopeConstants)->FindSymbol("\xCF\x80");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->value, 3.141592653589793);
    EXPECT_NE(loaded->euid, before) << "defined again with a new EUID";
}

// A file may hold formulas that read each other (each was stored while the
// other was unknown); loading must never let such a circle become valid,
// or evaluating it would recurse without end.
TEST_F(ContainerXmlTest, ACircleOfLoadedFormulasNeverBecomesValid)
{
    // A circularRow of -1 asks only that some row is not valid. Otherwise that row must carry the
    // circular code. In the third case row 3 closes the circle: the new a reads c, c reads b, and
    // b reads a.
    const struct {
        const char* name;
        QList<std::pair<int, QString>> rows;
        int circularRow;
    } cases[] = {
        {"a pair", {{0, QStringLiteral("a = b + 1")}, {1, QStringLiteral("b = a + 1")}}, -1},
        {"a pair stored the other way", {{0, QStringLiteral("b = a + 1")}, {1, QStringLiteral("a = b + 1")}}, -1},
        {"a name defined again over a chain that reads it",
         {{0, QStringLiteral("a = 1")}, {1, QStringLiteral("b = a + 1")}, {2, QStringLiteral("c = b + 1")},
          {3, QStringLiteral("a = c + 1")}},
         3},
        {"the same, stored in reverse",
         {{0, QStringLiteral("a = c + 1")}, {1, QStringLiteral("c = b + 1")}, {2, QStringLiteral("b = a + 1")},
          {3, QStringLiteral("a = 1")}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset empties the workbook, which LoadRows needs, and removes the names defined by
        // the previous case.
        manager->Reset();
        ASSERT_TRUE(LoadRows(QStringLiteral("Count=\"%1\" RulesVersion=\"1.1\"").arg(c.rows.size()), c.rows));
        int valid = 0;
        for (int row = 0; row < c.rows.size(); ++row) {
            ZCalcParserLib::ICalculationExpressionAccess* access = Workbook().GetExpressionAccess(row);
            ASSERT_NE(access, nullptr) << row;
            if (access->GetValidity() == 0)
                ++valid;
        }
        EXPECT_LT(valid, c.rows.size()) << "every formula of the file counted as valid";
        if (c.circularRow >= 0) {
            EXPECT_EQ(Workbook().GetExpressionAccess(c.circularRow)->GetValidity(), CheckCircularReference);
        }
    }
}

// The load looks for circles once, after every row is defined: each row
// ends valid, circular, or otherwise not valid as below, whatever the order
// its names became known in.
TEST_F(ContainerXmlTest, RowsOnALoadedCircleAreCircularAndTheRestKeepTheirAnswer)
{
    constexpr int kValid = 0;
    // A marker for this table and no validity code: it accepts every answer but valid, the
    // circular code included.
    constexpr int kNotValid = -1;
    struct Row {
        QString text;
        int validity;
    };
    QList<Row> chainBesideCircle;
    // Stores x29 at row 0 down to x0 at row 29, so each formula reads a name that is defined one
    // row later. The whole chain must still come out valid.
    for (int i = 29; i >= 0; --i)
        chainBesideCircle.append({i == 0 ? QStringLiteral("x0 = 1") : QStringLiteral("x%1 = x%2 + 1").arg(i).arg(i - 1),
                                  kValid});
    chainBesideCircle.append({QStringLiteral("p = 1"), kValid});
    // This q is not valid because p is defined again in the next row by a formula that reads q.
    chainBesideCircle.append({QStringLiteral("q = p + 1"), kNotValid});
    chainBesideCircle.append({QStringLiteral("p = q + 1"), CheckCircularReference});
    // Reads the far end of the chain and nothing of the circle, so the circle must not spoil it.
    chainBesideCircle.append({QStringLiteral("y = x29 * 2"), kValid});
    // The cases separate the row that closes a circle, which must be circular, from rows that
    // merely read it, which must just not be valid. When a later a = 5 opens the circle again, b =
    // a + 1 is valid once more and the replaced a = b + 1 stays circular.
    const struct {
        const char* name;
        QList<Row> rows;
    } cases[] = {
        {"a self-reference", {{QStringLiteral("a = a + 1"), CheckCircularReference}, {QStringLiteral("b = 2"), kValid}}},
        {"a circle beside a long chain stored in reverse", chainBesideCircle},
        {"rows waiting for each other and a row reading them",
         {{QStringLiteral("a = b + 1"), kNotValid},
          {QStringLiteral("b = c + 1"), kNotValid},
          {QStringLiteral("c = a + 1"), kNotValid},
          {QStringLiteral("d = a * 2"), kNotValid},
          {QStringLiteral("e = 5"), kValid}}},
        {"a row reading a circle closed by a second definition",
         {{QStringLiteral("a = 1"), kValid},
          {QStringLiteral("b = a + 1"), kNotValid},
          {QStringLiteral("a = b + 1"), CheckCircularReference},
          {QStringLiteral("d = b * 2"), kNotValid}}},
        {"a circle closed, then opened again by a later definition",
         {{QStringLiteral("a = 1"), kValid},
          {QStringLiteral("b = a + 1"), kValid},
          {QStringLiteral("a = b + 1"), CheckCircularReference},
          {QStringLiteral("a = 5"), kValid}}},
        {"the circle closed by the first row, released last",
         {{QStringLiteral("a = c + 1"), CheckCircularReference},
          {QStringLiteral("c = b + 1"), kNotValid},
          {QStringLiteral("b = a + 1"), kNotValid},
          {QStringLiteral("a = 1"), kValid},
          {QStringLiteral("f = 3"), kValid}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->Reset();
        QList<std::pair<int, QString>> rows;
        for (int row = 0; row < c.rows.size(); ++row)
            rows.append({row, c.rows[row].text});
        ASSERT_TRUE(LoadRows(QStringLiteral("Count=\"%1\" RulesVersion=\"1.1\"").arg(rows.size()), rows));
        for (int row = 0; row < c.rows.size(); ++row) {
            ZCalcParserLib::ICalculationExpressionAccess* access = Workbook().GetExpressionAccess(row);
            ASSERT_NE(access, nullptr) << row;
            const int expected = c.rows[row].validity;
            if (expected == kNotValid) {
                EXPECT_NE(access->GetValidity(), kValid) << c.rows[row].text.toStdString();
            } else {
                EXPECT_EQ(access->GetValidity(), expected) << c.rows[row].text.toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace CalculatorTest
