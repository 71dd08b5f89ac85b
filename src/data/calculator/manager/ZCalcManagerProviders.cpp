/*
 * Keeps the list of outside source providers, enters their function names into the parser and
 * answers questions about the sources they supply. Adding and removing both ask the provider for
 * its names, so it must still be alive, and list the same names, when it is removed. The pointers
 * are borrowed and are called through for as long as they stay in the list.
 */
#include "data/calculator/manager/ZCalcManager.h"

#include "data/calculator/manager/SourceProvider.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/CalcSymbol.h"

// ---- Outside source providers ----

bool ZCalcManager::IsBuiltInName(const QByteArray& name, int functionId) const
{
    // With the table name "SUM", both "SUM" and "sum" match but "Sum" does not. An id without a
    // name matches nothing.
    const QByteArray builtIn(m_functions.GetNameOfId(functionId));
    return !builtIn.isEmpty() && (name == builtIn || name == builtIn.toLower());
}

int ZCalcManager::AddSourceProvider(SourceProvider* provider)
{
    if (!provider || m_providers.contains(provider))
        return NoProviderChange;
    m_providers.append(provider);
    return RegisterProviderNames(provider);
}

int ZCalcManager::RemoveSourceProvider(SourceProvider* provider)
{
    if (!provider || !m_providers.removeOne(provider))
        return NoProviderChange;
    return UnregisterProviderNames(provider);
}

int ZCalcManager::RegisterProviderNames(SourceProvider* provider)
{
    QList<ProviderFunctionName> names;
    if (!m_parser || !provider->ListFunctionNames(names))
        return 0;
    int added = 0;
    bool clash = false;
    for (const ProviderFunctionName& entry : names) {
        const QByteArray name = entry.name.toUtf8();
        const CalcSymbol* known = m_parser->FindSymbol(name.constData());
        if (!known) {
            // The argument count comes from the function table by id; the provider supplies just
            // name, id and language.
            if (m_parser->AddFunctionSymbol(name.constData(), entry.functionId,
                                            m_functions.GetArgumentCountOfId(entry.functionId), entry.languageId))
                ++added;
        } else if (known->stype != BuiltInFunctionSymbol || known->ftype != entry.functionId) {
            // A known name with the same id is neither counted nor a clash; another id or symbol
            // type is. Names already added stay: two added and one clash give -2.
            clash = true;
        }
    }
    return clash ? -added : added;
}

int ZCalcManager::UnregisterProviderNames(SourceProvider* provider)
{
    QList<ProviderFunctionName> names;
    if (!m_parser || !provider->ListFunctionNames(names))
        return 0;
    int removed = 0;
    for (const ProviderFunctionName& entry : names) {
        const QByteArray name = entry.name.toUtf8();
        // A provider that lists a built-in name did not add it; it stays.
        if (IsBuiltInName(name, entry.functionId))
            continue;
        if (m_parser->RemoveFunctionAlias(name.constData(), entry.functionId))
            ++removed;
    }
    return removed;
}

bool ZCalcManager::GetExternalSourceInfo(const QUuid& euid, int& type, int& dataSetCount, bool& followsRuns)
{
    for (SourceProvider* provider : m_providers)
        if (provider->GetSourceType(euid, type)) {
            // GetSourceType alone decides the answer, and later providers are not asked. The
            // result of GetDataSetInfo is not looked at, so initialise both outputs before the
            // call.
            provider->GetDataSetInfo(euid, dataSetCount, followsRuns);
            return true;
        }
    return false;
}

bool ZCalcManager::IsExternalSource(const QUuid& euid)
{
    for (SourceProvider* provider : m_providers)
        if (provider->SuppliesSource(euid))
            return true;
    return false;
}
