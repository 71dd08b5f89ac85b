/*
 * Turns the text of an equation into a tree of nodes, ties the tree's variables to the macros of
 * the sensor's measurements and then hands the bound tree to the arithmetic program. Parsing has
 * to come before binding. The input list holds plain pointers to nodes that m_root owns, so the
 * program, the list and the tree are dropped together. After a failed parse or binding there is no
 * root, and the remaining calls do nothing or answer false.
 */
#include "hardware/sensors/QuarvoMacroCalc.h"

#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/equations/MacroArithmeticNodes.h"
#include "hardware/sensors/equations/MacroInfixParser.h"
#include "hardware/sensors/equations/MacroNodeTable.h"

#include <QtCore/QDebug>

namespace {

// The decimal id after "[" up to the first non-digit; 0 without digits or
// when it does not fit.
int VariableMeasurementId(const QString& text)
{
    // Index 0 is the bracket CreateNodes has checked for. With "[12]" the scan stops at end 3, and
    // mid(1, 2) gives 12.
    int end = 1;
    while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9'))
        ++end;
    return text.mid(1, end - 1).toInt();
}

}  // namespace

QuarvoMacroCalc::QuarvoMacroCalc() = default;

QuarvoMacroCalc::~QuarvoMacroCalc() = default;

QuarvoMacroOperation* QuarvoMacroCalc::Parse(const QString& text)
{
    m_text = text;
    // The old tree goes first, so a text that fails to parse does not leave the previous equation
    // in force.
    DeleteTree();
    MacroInfixParser parser(text);
    if (const MacroToken* rootToken = parser.BuildTree())
        m_root = CreateNodes(*rootToken, 1);
    // A failed build has already destroyed its nodes, but CreateNodes may have noted some of their
    // inputs; those pointers would dangle.
    if (!m_root)
        m_inputs.clear();
    return m_root.get();
}

std::unique_ptr<QuarvoMacroOperation> QuarvoMacroCalc::CreateNodes(const MacroToken& token, int depth)
{
    // The root has depth 1, so level 1000 still passes and level 1001 is refused. The check stands
    // before the recursion, which bounds this function as well.
    if (depth > MaxTreeDepth) {
        qDebug().noquote() << QStringLiteral("QuarvoMacroCalc::Parse: the equation nests deeper than %1 levels")
                                  .arg(MaxTreeDepth);
        return nullptr;
    }
    std::unique_ptr<QuarvoMacroOperation> node;
    int minimumArguments = 0;
    if (token.kind == MacroToken::Number) {
        node = std::make_unique<QuarvoMacroOpConst>(token.text.toDouble());
    } else if (token.kind == MacroToken::Operator || token.kind == MacroToken::Function) {
        const MacroNodeKind* kind = FindMacroNodeKind(token.text, token.kind == MacroToken::Operator);
        if (!kind) {
            qDebug().noquote() << QStringLiteral("Unrecognized operator/function '%1'").arg(token.text);
            return nullptr;
        }
        node = kind->create();
        minimumArguments = kind->minimumArguments;
    } else {
        if (!token.text.startsWith(QLatin1Char('['))) {
            qDebug().noquote() << QStringLiteral("Variable '%1' does not start with '['").arg(token.text);
            return nullptr;
        }
        auto input = std::make_unique<QuarvoMacroOpInput>(VariableMeasurementId(token.text));
        // Moving the owning pointer below does not move the node itself, so the address noted here
        // stays good for as long as the tree lives.
        m_inputs.push_back(input.get());
        node = std::move(input);
    }
    for (const MacroToken* child : token.children) {
        std::unique_ptr<QuarvoMacroOperation> childNode = CreateNodes(*child, depth + 1);
        // One child that cannot be made gives up the whole equation: null passes up through every
        // level to Parse.
        if (!childNode)
            return nullptr;
        node->AddChild(std::move(childNode));
    }
    // Only too few arguments are refused here. Numbers and variables keep a minimum of 0 and pass.
    if (node->ChildCount() < minimumArguments) {
        qDebug().noquote() << QStringLiteral("QuarvoMacroCalc::Parse: '%1' reads %2 arguments, %3 given")
                                  .arg(token.text)
                                  .arg(minimumArguments)
                                  .arg(node->ChildCount());
        return nullptr;
    }
    return node;
}

bool QuarvoMacroCalc::BindInputs()
{
    if (!m_root)
        return false;
    for (QuarvoMacroOpInput* input : m_inputs) {
        const QuarvoMeasurement* measurement = m_sensor ? m_sensor->FindMeasurementById(input->GetMeasurementId())
                                                        : nullptr;
        if (!measurement || !measurement->GetMacro()) {
            qDebug().noquote() << QStringLiteral("Failed to find measurement id ") +
                                      QString::number(input->GetMeasurementId());
            // This empties m_inputs while the loop is walking it and deletes the input node, so
            // the id is logged before and the return must follow at once.
            DeleteTree();
            return false;
        }
        input->Bind(measurement->GetMacro());
    }
    m_program.Compile(*m_root);
    return true;
}

void QuarvoMacroCalc::DeleteTree()
{
    // What refers to the nodes is emptied before the nodes are deleted.
    m_program.Clear();
    m_inputs.clear();
    m_root.reset();
}

void QuarvoMacroCalc::Reset()
{
    if (m_root)
        m_root->ResetTree();
}

void QuarvoMacroCalc::SetParameter(double x)
{
    if (m_root)
        m_root->SetParameter(x);
}

bool QuarvoMacroCalc::IsPeriodic() const
{
    return m_root && m_root->IsPeriodic();
}

bool QuarvoMacroCalc::IsZeroable() const
{
    return m_root && m_root->IsZeroable();
}
