#pragma once

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <ostream>
#include <tuple>

#include "data/calculator/parser/FakeParserScopes.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/printers/FormulaTextPrinter.h"
#include "data/calculator/printers/IFormulaPrintLookups.h"
#include "data/calculator/printers/ZCalcPrinter.h"
#include "data/calculator/tree/ExpressionAnalysis.h"
#include "support/FakeHardwareResources.h"
#include "support/TestLocale.h"

struct ASTNode;
struct CalcSymbol;

namespace CalculatorTest {

// Columns as the printers see them, set up by the test.
class FakePrintLookups final : public IFormulaPrintLookups {
public:
    bool GetCompatibleUnits(const QUuid& euid, QList<UnitWithName>& units) const override;
    bool GetDataSetDisplayName(const QUuid& euid, int dataGroupType, int dataGroupNumber,
                               QString& name) const override;
    bool FormatValueLikeSource(const QUuid& euid, double value, QString& text) const override;
    QString GetDisplayText(int key) const override { return displayTexts.value(key); }

    // Known columns and their compatible units.
    QHash<QUuid, QList<UnitWithName>> units;
    QMap<std::tuple<QUuid, int, int>, QString> dataSetNames;
    // Columns with a number format: "%1" stands for the value with 3 decimals.
    QHash<QUuid, QString> valueFormats;
    QHash<int, QString> displayTexts;
};

// Scope containers whose data groups describe themselves.
class GroupedParserScopes final : public FakeParserScopes {
public:
    void AddGroup(const char* groupName, int type, int number);
    bool DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number) override;

private:
    QHash<QUuid, QPair<int, int>> m_descriptions;
};

// How a test prints.
struct PrintOptions {
    bool markup = false;
    bool omitTarget = false;
    bool labelMeasurementReferences = false;
    bool euidReferences = false;
    bool plainReferenceNames = false;
    bool directionMarks = false;
    bool rightToLeft = false;
};

// A parser service over fake scopes that prints through the real printer,
// a data source [Temp] in °C (unit 5, also K = 3) with the data group
// "Run 1" (type 13, number 1) named "Run 1", and the global unit names.
class PrinterFixture : public ::testing::Test {
protected:
    static constexpr int kCelsius = 5;
    static constexpr int kKelvin = 3;
    static constexpr int kRunGroupType = 13;

    PrinterFixture();

    // The tree of one statement; the test may change its statuses.
    ASTNode* Parse(const QByteArray& text);
    void SetDecimalComma(bool decimalComma);

    QString Infix(const ASTNode* root, const PrintOptions& options = {});
    QString MathML(const ASTNode* root, const ExpressionAnalysis* analysis = nullptr, quint32 flags = 0,
                   const QUuid& source = QUuid());
    std::unique_ptr<ZCalcPrinter> MakePrinter(const ASTNode* root, const ExpressionAnalysis* analysis, const PrintOptions& options);

    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
    TestSupport::FakeResourceInfo resources{{{kCelsius, QStringLiteral("°C")}, {kKelvin, QStringLiteral("K")}}};
    FunctionTable table;
    FakePrintLookups lookups;
    GroupedParserScopes scopes;
    FakeChecker checker;
    FormulaTextPrinter textPrinter{FormulaPrintEnvironment{&table, &lookups}};
    ZCalcParser parser;
    ExpressionSettings settings;
    QUuid tempId = QUuid::createUuid();
    CalcSymbol* temp = nullptr;
};

}  // namespace CalculatorTest

// Shows texts as text in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
