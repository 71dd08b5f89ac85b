#pragma once

#include "data/calculator/printers/IFormulaPrintLookups.h"

namespace ZData {
class IRepository;
}

// The printers' look-ups answered by the repository. No calculation manager
// stores display texts, so both read empty.
class RepositoryPrintLookups final : public IFormulaPrintLookups {
public:
    // The repository must outlive the look-ups; null answers "unknown" to all.
    explicit RepositoryPrintLookups(const ZData::IRepository* repository) : m_repository(repository) {}

    bool GetCompatibleUnits(const QUuid& euid, QList<UnitWithName>& units) const override;
    bool GetDataSetDisplayName(const QUuid& euid, int dataGroupType, int dataGroupNumber,
                               QString& name) const override;
    bool FormatValueLikeSource(const QUuid& euid, double value, QString& text) const override;
    QString GetDisplayText(int key) const override;

private:
    const ZData::IRepository* m_repository;
};
