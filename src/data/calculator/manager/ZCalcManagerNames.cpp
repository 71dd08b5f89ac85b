/*
 * Switches the parser between the function table's own names and the names of the other languages
 * in the resource registry. SetUseLocalizedNames compares the wish with the stored flag and calls
 * the apply or remove step; both go through WalkRegistry with different callbacks, so they visit
 * the same entries in the same order. The parser must exist for either step to change anything.
 */
#include "data/calculator/manager/ZCalcManager.h"

#include "data/calculator/manager/ZResourceManager.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/CalcSymbol.h"

// ---- Localized function names ----

namespace {

// Keeps the order, because AddFunctionAliases receives the names beside the language list and
// position k belongs to language k.
QList<QByteArray> Utf8Names(const QStringList& names)
{
    QList<QByteArray> out;
    for (const QString& name : names)
        out.append(name.toUtf8());
    return out;
}

// Hands every name list of the registry, with the position of the table's
// own language in it, and (with extra names) every alias to the calls;
// nothing when the registry lacks the language.
template <class NamesCall, class AliasCall>
void WalkRegistry(quint16 ownLanguage, bool includeExtraNames, NamesCall onNames, AliasCall onAlias)
{
    const ZResourceManager& registry = ZResourceManager::Instance();
    const QList<quint16> languages = registry.GetLanguages();
    // Names lie parallel to the languages: with languages [A, B] and B as the table's own, own is
    // 1 and names.at(1) is the table's name. A list too short to reach that position is skipped.
    const int own = languages.indexOf(ownLanguage);
    if (own < 0)
        return;
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        QStringList names;
        int functionId = -1;
        registry.GetNamesAt(i, names, functionId);
        if (own < names.size())
            onNames(names, functionId, own, languages);
    }
    if (!includeExtraNames)
        return;
    for (int i = 0; i < registry.GetAliasCount(); ++i) {
        QString functionName;
        quint16 language = 0;
        QString alias;
        if (registry.GetAliasAt(i, functionName, language, alias))
            onAlias(functionName.toUtf8(), language, alias.toUtf8());
    }
}

}  // namespace

void ZCalcManager::SetUseLocalizedNames(bool on, bool includeExtraNames)
{
    // Only the on/off state is remembered. Pass the same includeExtraNames when switching off as
    // when switching on, or the extra aliases stay in the parser.
    if (on == m_localizedNames)
        return;
    if (on)
        ApplyLocalizedNames(includeExtraNames);
    else
        RemoveLocalizedNames(includeExtraNames);
    m_localizedNames = on;
}

void ZCalcManager::ApplyLocalizedNames(bool includeExtraNames)
{
    if (!m_parser)
        return;
    WalkRegistry(
        m_functions.GetLanguageId(), includeExtraNames,
        [this](const QStringList& names, int, int own, const QList<quint16>& languages) {
            m_parser->AddFunctionAliases(names.at(own).toUtf8().constData(), languages, Utf8Names(names));
        },
        [this](const QByteArray& functionName, quint16 language, const QByteArray& alias) {
            m_parser->AddFunctionAlias(functionName.constData(), language, alias.constData());
        });
}

void ZCalcManager::RemoveLocalizedNames(bool includeExtraNames)
{
    if (!m_parser)
        return;
    WalkRegistry(
        m_functions.GetLanguageId(), includeExtraNames,
        [this](const QStringList& names, int functionId, int own, const QList<quint16>&) {
            // A language may spell a function like the table does, and removing that spelling
            // would take away the own name. With names [SUM, SOMME, SUM] and own 0, only SOMME
            // goes.
            for (int k = 0; k < names.size(); ++k)
                if (names.at(k) != names.at(own))
                    m_parser->RemoveFunctionAlias(names.at(k).toUtf8().constData(), functionId);
        },
        [this](const QByteArray& functionName, quint16, const QByteArray& alias) {
            // The registry gives an alias with a function name but no id, so the id comes from the
            // symbol; an unknown function is skipped.
            const CalcSymbol* function = m_parser->FindSymbol(functionName.constData());
            if (alias != functionName && function)
                m_parser->RemoveFunctionAlias(alias.constData(), function->ftype);
        });
}
