#pragma once

#include <QtCore/QUuid>
#include <QtCore/QVector>

class ZDataSource;

// What the repository needs of the cross-run columns (type 1018): the mean
// (kind 14) or the standard deviation (kind 15) of one source column over a
// list of run numbers. Cross-run columns are not persistent. The cross-run
// column kind answers it.
class ICrossRunColumns {
public:
    static constexpr int MeanKind = 14;
    static constexpr int StandardDeviationKind = 15;

    virtual ~ICrossRunColumns() = default;

    // A new column of the kind over the source, not yet registered.
    virtual ZDataSource* MakeCrossRunColumn(const QUuid& euid, const QUuid& sourceId, int kind) = 0;
    // Null for a column that is not a cross-run column.
    virtual QUuid GetSourceEuid(const ZDataSource* column) const = 0;
    // 0 for a column that is not a cross-run column.
    virtual int GetKind(const ZDataSource* column) const = 0;
    virtual QVector<int> GetRunGroups(const ZDataSource* column) const = 0;
    // Replaces the list and installs a new expression, so that the column
    // recomputes.
    virtual void SetRunGroups(ZDataSource* column, const QVector<int>& runNumbers) = 0;
    // Appends the number unless present, or takes out its first occurrence;
    // the expression stays as it is.
    virtual void SetRunGroupIncluded(ZDataSource* column, int runNumber, bool include) = 0;
};
