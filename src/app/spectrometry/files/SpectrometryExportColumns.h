#pragma once

#include "data/repository/export/ZExportSpectraRecords.h"

#include <QtCore/QList>

// The columns the spectrometry export hands to the data library's exporter,
// as one page's collector chose them: one group of columnsPerRun columns per
// run, in the order of the runs (the concentration page makes one group of
// every column), and the mode the exporter is given.
struct SpectrometryExportColumns {
    // The column flags of the pages.
    static constexpr int SpectrumPageFlags = 0x11b;
    static constexpr int TimePageFlags = 0x21b;
    static constexpr int ConcentrationValueFlags = 0x15;
    static constexpr int UnknownSampleFlags = 0x5;

    QList<ExportColumnItem> columns;
    int columnsPerRun = 1;
    int mode = 1;
};
