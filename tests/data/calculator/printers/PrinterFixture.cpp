/*
 * Sets up a real parser and real printers over fake scopes and fake column lookups, so that a test
 * can parse a text and print the tree again. The lookups answer from maps that the test fills.
 * Parse returns a tree held by the parser, and Infix and MathML each build a fresh printer for one
 * tree.
 */
#include "data/calculator/printers/PrinterFixture.h"

#include "data/calculator/expressions/ZCalcExpression.h"

namespace CalculatorTest {

bool FakePrintLookups::GetCompatibleUnits(const QUuid& euid, QList<UnitWithName>& found) const
{
    const auto entry = units.constFind(euid);
    // For an unknown column the lookup returns false and leaves the caller's list untouched; the
    // two lookups below do the same with their texts.
    if (entry == units.constEnd())
        return false;
    found = *entry;
    return true;
}

bool FakePrintLookups::GetDataSetDisplayName(const QUuid& euid, int dataGroupType, int dataGroupNumber,
                                             QString& name) const
{
    const auto entry = dataSetNames.constFind(std::make_tuple(euid, dataGroupType, dataGroupNumber));
    if (entry == dataSetNames.constEnd())
        return false;
    name = *entry;
    return true;
}

bool FakePrintLookups::FormatValueLikeSource(const QUuid& euid, double value, QString& text) const
{
    const auto entry = valueFormats.constFind(euid);
    if (entry == valueFormats.constEnd())
        return false;
    // The format "%1 m" with the value 2 gives "2.000 m".
    text = entry->arg(value, 0, 'f', 3);
    return true;
}

void GroupedParserScopes::AddGroup(const char* groupName, int type, int number)
{
    // The same new id goes to the scope entry and to the description, which is how
    // DescribeDataGroup later finds the type and number.
    const QUuid id = QUuid::createUuid();
    AddDataGroup(groupName, id);
    m_descriptions.insert(id, qMakePair(type, number));
}

bool GroupedParserScopes::DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number)
{
    const auto entry = m_descriptions.constFind(dataGroupId);
    if (entry == m_descriptions.constEnd())
        return false;
    type = entry->first;
    number = entry->second;
    return true;
}

PrinterFixture::PrinterFixture() : parser(table, checker, textPrinter)
{
    // The link back to the parser is set in the body because textPrinter is declared before parser
    // and so is built first.
    textPrinter.SetConfiguration(&parser);
    parser.SetScopeSet(&scopes);
    parser.RegisterFunctions();
    parser.SetFunctionDisabled(63, true);
    parser.SetCurrentScope(1);
    temp = scopes.AddDataSource("[Temp]", tempId, kCelsius);
    scopes.AddUnit("\xC2\xB0" "C", kCelsius);
    scopes.AddUnit("K", kKelvin);
    scopes.AddGroup("Run 1", kRunGroupType, 1);
    // The type and number must match those given to AddGroup above, since both are part of the
    // lookup key.
    lookups.dataSetNames.insert(std::make_tuple(tempId, kRunGroupType, 1), QStringLiteral("Run 1"));
}

ASTNode* PrinterFixture::Parse(const QByteArray& text)
{
    // The reset drops the previous expression, so a tree from an earlier call must not be used
    // after this.
    parser.Reset();
    EXPECT_EQ(parser.ParseStatement(text.constData(), 0, false, false), 0) << text.constData();
    const ZCalcExpression* expression = parser.GetExpression();
    return expression ? const_cast<ASTNode*>(expression->GetRoot()) : nullptr;
}

void PrinterFixture::SetDecimalComma(bool decimalComma)
{
    // Parser and printer settings each have their own flag. Both must change together, or printed
    // numbers would not read back.
    parser.SetDecimalComma(decimalComma);
    settings.UsesDC = decimalComma;
}

std::unique_ptr<ZCalcPrinter> PrinterFixture::MakePrinter(const ASTNode* root, const ExpressionAnalysis* analysis,
                                                          const PrintOptions& options)
{
    auto printer = std::make_unique<ZCalcPrinter>(
        FormulaPrintEnvironment{&table, &lookups}, settings, root, analysis, options.markup, options.omitTarget,
        options.labelMeasurementReferences, options.euidReferences, options.plainReferenceNames);
    printer->SetDirectionMarks(options.directionMarks);
    printer->SetRightToLeft(options.rightToLeft);
    return printer;
}

QString PrinterFixture::Infix(const ASTNode* root, const PrintOptions& options)
{
    QString text;
    MakePrinter(root, nullptr, options)->PrintInfix(text);
    return text;
}

QString PrinterFixture::MathML(const ASTNode* root, const ExpressionAnalysis* analysis, quint32 flags,
                               const QUuid& source)
{
    QString text;
    MakePrinter(root, analysis, {})->PrintMathMLWithFlags(text, source, flags);
    return text;
}

}  // namespace CalculatorTest
