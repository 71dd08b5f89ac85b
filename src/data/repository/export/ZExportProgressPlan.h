#pragma once

#include <QtCore/QtGlobal>

// How often writing the rows of an aligned table reports progress: a report
// every Step rows, from row 0, and Count steps announced for them, one per
// report plus the end. Small exports report nothing.
struct ZExportProgressPlan {
    // Fewer values than this in all the export's inputs report nothing.
    static constexpr qint64 kSmallestReported = 10000;
    // The most row reports of one export, the end not counted.
    static constexpr int kMostRowReports = 100;

    // totalValues: the values of all inputs of all blocks; largestCount: the
    // largest input's value count; reports only when someone listens.
    static ZExportProgressPlan Make(qint64 totalValues, qint64 largestCount, bool hasListeners);

    // Whether row r gets a report.
    bool ReportsRow(qint64 row) const;

    bool reporting = false;
    qint64 step = kSmallestReported;
    int count = 0;
};
