/*
 * Opens a scratch scope for editing formulas and either merges it into its target scope or drops
 * it. One sandbox can be open at a time, and a target other than -1 marks it as open.
 */
#include "data/calculator/manager/ZCalcManager.h"

#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcScopeSet.h"

// ---- Editing sandboxes (scope 5) ----

bool ZCalcManager::BeginSandbox(int scope, bool copyScope, bool ownsDataSources)
{
    if (m_sandboxTarget != -1 || !m_scopes)
        return false;
    ZCalcScopeContainer* target = m_scopes->GetContainer(scope);
    if (!target)
        return false;
    m_sandbox = m_scopes->GetOrCreateContainer(ScopeSandbox, ownsDataSources);
    if (!m_sandbox)
        return false;
    // Saved after the last failure exit, so a refused call leaves the parser's scope alone.
    m_savedParserScope = m_parser->GetCurrentScope();
    m_parser->SetCurrentScope(ScopeSandbox);
    m_sandboxTarget = scope;
    if (copyScope)
        m_sandbox->CopyFrom(target);
    return true;
}

bool ZCalcManager::CommitSandbox(const QList<QUuid>& euids, QMap<int, QUuid>& originToEuid)
{
    if (m_sandboxTarget == -1)
        return false;
    m_parser->SetCurrentScope(m_savedParserScope);
    ZCalcScopeContainer* target = m_scopes->GetContainer(m_sandboxTarget);
    // The merge reads the sandbox, so closing comes after it; a failed merge closes it too.
    const bool merged = target && ZCalcScopeContainer::MergeSandbox(m_sandbox, target, euids, originToEuid);
    CloseSandbox();
    return merged;
}

bool ZCalcManager::CancelSandbox()
{
    if (m_sandboxTarget == -1)
        return false;
    CloseSandbox();
    m_parser->SetCurrentScope(m_savedParserScope);
    return true;
}

void ZCalcManager::CloseSandbox()
{
    // Leaves the parser's scope alone; commit and cancel restore it themselves.
    m_scopes->RemoveContainer(ScopeSandbox);
    m_sandbox = nullptr;
    m_sandboxTarget = -1;
}
