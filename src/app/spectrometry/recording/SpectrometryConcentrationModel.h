#pragma once

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <map>
#include <vector>

// What the module keeps per solution run for its concentration analysis.
namespace Spectrometry {

// The line absorbance = slope x concentration + intercept of one solution run,
// and the concentration calculation made for each of its standard runs.
struct SolutionRunInfo {
    // Where the line came from.
    enum Source : int { NeverSet = -1, Fitted = 0, TypedIn = 1 };

    double slope = 1.0;
    double intercept = 0.0;
    int source = NeverSet;
    std::map<unsigned, QUuid> entries;  // standard run -> its calculation
};
using SolutionRunInfoMap = std::map<unsigned, SolutionRunInfo>;

// A solution run whose deletion can still be undone, with what its final
// deletion removes.
struct DeletedSolutionRun {
    int concRun = 0;
    int concGroup = 0;
    std::vector<int> runs;
    QList<QUuid> calculations;  // in the order of runs
};
using DeletedSolutionRunMap = std::map<unsigned, DeletedSolutionRun>;

// The axis limits of a solution run's spectrum graph, for the two sources it
// shows.
struct GraphAxisScales {
    double xMin1 = 0.0, xMax1 = 100.0, yMin1 = 0.0, yMax1 = 100.0;
    QUuid dataSource1;
    double xMin2 = 0.0, xMax2 = 100.0, yMin2 = 0.0, yMax2 = 100.0;
    QUuid dataSource2;
};
using GraphAxisScalesMap = std::map<unsigned, GraphAxisScales>;

}  // namespace Spectrometry
