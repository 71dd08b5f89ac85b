#pragma once

#include <QtCore/QMap>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <memory>
#include <vector>

class ZDataAssociation;

// One output data set a calculated column plans to keep.
struct PlannedDataSet {
    QUuid id;
    int groupType = 1;
    int groupNumber = 0;

    bool operator==(const PlannedDataSet& other) const = default;
};

using PlannedDataSetList = QVector<PlannedDataSet>;

// What the input analysis of a calculated column found out about its inputs,
// and which input data set each output data set reads. Rebuilt by every
// analysis; read by the planning, the wiring and the input notifications.
struct CalculationInputState {
    // Per dependency: the one data set it always reads, or null when it
    // follows the output data set.
    QVector<QUuid> dependencyDataSets;
    // Output data set -> per dependency the input data set read; a null
    // entry reads the input's data set of the output's id.
    QMap<QUuid, QVector<QUuid>> inputDataSets;
    // Inputs that do not follow runs: the data set seen last, by source.
    QMap<QUuid, QUuid> lastInputDataSets;
    PlannedDataSetList plannedDataSets;
    std::vector<std::unique_ptr<ZDataAssociation>> associations;
    // Associations let go of while one of them was raising an event; they
    // are deleted once no association event is under way.
    std::vector<std::unique_ptr<ZDataAssociation>> retiredAssociations;
    int associationEventDepth = 0;
    // Sensor columns whose use count this column raised, each once per
    // raise, so that a teardown lowers exactly those.
    QVector<QUuid> raisedUseCounts;
    // Per dependency: a constant or another single value, read once per
    // computation and never paired.
    QVector<bool> singleValueInputs;

    int masterDependency = -1;
    int independentInput = -1;
    int independentDependency = -1;
    int inputCount = 0;
    int associationCount = 0;
    int runTrackingInputCount = 0;

    QUuid pendingDataSetId;
    int pendingDataGroup = 10;
    int pendingGroupNumber = 0;
    int pendingInputCount = 0;

    bool usesLiveSensors = false;
    bool parameterInputsOnly = false;
    bool runUserEnteredInput = false;
    bool userEnteredInputsOnly = false;
    bool mixedUserEnteredInputs = false;
};
