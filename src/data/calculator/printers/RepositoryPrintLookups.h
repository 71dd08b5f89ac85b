#pragma once

#include "data/calculator/printers/IFormulaPrintLookups.h"

namespace ZData {
class IRepository;
}

// The printers' look-ups answered by the repository's columns and the
// calculation manager's display texts.
class RepositoryPrintLookups final : public IFormulaPrintLookups {
public:
    // Over that repository, which must outlive the look-ups; null answers
    // "unknown" to all. It has no display texts.
    explicit RepositoryPrintLookups(const ZData::IRepository* repository) : m_repository(repository) {}
    // The look-ups of the process: the repository and the calculation
    // manager that are there at each question.
    static const RepositoryPrintLookups& OfProcess();

    bool GetCompatibleUnits(const QUuid& euid, QList<UnitWithName>& units) const override;
    bool GetDataSetDisplayName(const QUuid& euid, int dataGroupType, int dataGroupNumber,
                               QString& name) const override;
    bool FormatValueLikeSource(const QUuid& euid, double value, QString& text) const override;
    QString GetDisplayText(int key) const override;

private:
    RepositoryPrintLookups() = default;

    const ZData::IRepository* Repository() const;

    const ZData::IRepository* m_repository = nullptr;
    bool m_ofProcess = false;
};
