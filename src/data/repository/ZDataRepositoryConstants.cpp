/*
 * Collects definitions of constants and turns them into constant columns, and also makes single
 * constants on request. The Add methods only append to m_constantDefinitions; their columns come
 * into being when InstantiateConstantDefinitions runs, so it has to be called after them. It can
 * be called again later, since definitions whose constant is already there are skipped.
 */
#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/measurements/single/ZExperimentalConstant.h"

#include <QtCore/QSet>

namespace {

// Generic type of constants with a custom unit text.
constexpr int CustomUnitGenericType = 1000;
// The unit change of a column the repository sets up itself.
constexpr int UnitChangeReason = 0;

}  // namespace

void ZDataRepository::AddConstantDefinitionWithUnitText(int id, const QString& name, const QString& symbol,
                                                        const ZDataValue& value, const QString& unitText)
{
    // The CustomUnit marker in the unit field is what makes InstantiateConstantDefinitions use the
    // text instead of a unit number.
    m_constantDefinitions.append(ConstantDefinition{id, name, symbol, value, ConstantDefinition::CustomUnit,
                                                    CustomUnitGenericType, unitText});
}

void ZDataRepository::AddConstantDefinition(int id, const QString& name, const QString& symbol,
                                            const ZDataValue& value, int genericType, int unit)
{
    m_constantDefinitions.append(ConstantDefinition{id, name, symbol, value, unit, genericType, QString()});
}

ZDataToken ZDataRepository::CreateExperimentalConstantWithUnitText(const QString& name, const ZDataValue& value,
                                                                   bool userDefined, const QString& unitText)
{
    auto* constant = new ZExperimentalConstant(ZExperimentUIDManager::Instance().CreateUID(), userDefined);
    // The unit is set before registration, so the column enters the repository with its unit in
    // place.
    constant->SetCustomUnitStringInternal(unitText, false, UnitChangeReason);
    return RegisterSingleValueSource(name, constant, value);
}

ZDataToken ZDataRepository::CreateExperimentalConstant(const QString& name, const ZDataValue& value,
                                                       bool userDefined)
{
    return RegisterSingleValueSource(
        name, new ZExperimentalConstant(ZExperimentUIDManager::Instance().CreateUID(), userDefined), value);
}

bool ZDataRepository::IsDefinitionConstant(const ZDataSource* source)
{
    // A null source gives false, since dynamic_cast turns null into null.
    const auto* constant = dynamic_cast<const ZExperimentalConstant*>(source);
    return constant != nullptr && !constant->IsUserDefined();
}

void ZDataRepository::InstantiateConstantDefinitions()
{
    // Holds the types that existed before the second loop and is not extended by it, so the ids
    // among the definitions have to be distinct. Deleted constants still in m_dataSources count as
    // made. With definitions 1, 2 and 3 and a constant of type 2 present, 1 and 3 are made.
    QSet<int> madeTypes;
    for (const ZDataSource* source : m_dataSources) {
        if (IsDefinitionConstant(source))
            madeTypes.insert(dynamic_cast<const ZExperimentalConstant*>(source)->GetConstantType());
    }
    for (const ConstantDefinition& definition : m_constantDefinitions) {
        if (madeTypes.contains(definition.Id))
            continue;
        auto* constant = new ZExperimentalConstant(ZExperimentUIDManager::Instance().CreateUID(), false);
        // This id is what a later call recognises the constant by; without it the definition would
        // be instantiated again.
        constant->SetConstantType(definition.Id);
        if (!definition.Symbol.isEmpty())
            constant->SetSymbolName(definition.Symbol);
        if (definition.Unit == ConstantDefinition::CustomUnit)
            constant->SetGenericTypeAndCustomUnit(definition.GenericType, definition.UnitText, false,
                                                  UnitChangeReason);
        else
            constant->SetGenericTypeAndUnits(definition.GenericType, definition.Unit, true, false, UnitChangeReason);
        RegisterSingleValueSource(definition.Name, constant, definition.Value);
    }
}
