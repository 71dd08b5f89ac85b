#pragma once

#include "data/repository/export/ZDataExport.h"

#include <QtCore/QList>

class ZDataMeasurement;

namespace ZData {
class IDataInfo;
}

// One block of an export: the data sets that become the inputs of one export
// bundle, in input order, with the measurement owning each.
struct ZDataExport::Block {
    struct Column {
        ZDataMeasurement* measurement = nullptr;
        ZData::IDataInfo* dataSet = nullptr;
    };

    int alignmentMode = 1;
    // A run's block: its time columns go again when no measured column stays.
    bool isRun = false;
    QList<Column> columns;
};
