#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

// One column the spectrometry module asks for: a measurement, one of its
// data sets and flags saying how the column is grouped and named.
struct ExportColumnItem {
    // The data set becomes a column.
    static constexpr int ColumnFlag = 0x1;
    // The item takes part in the grouping and may bring its block's
    // independent column.
    static constexpr int GroupFlag = 0x2;
    // Header layouts, read on the first item only.
    static constexpr int LayoutMask = 0xC;
    static constexpr int LayoutColumnNames = 0x4;
    static constexpr int LayoutTitles = 0x8;
    static constexpr int ShortNameFlag = 0x10;
    static constexpr int GivenNameFlag = 0x20;
    static constexpr int GivenTitleFlag = 0x40;
    // A new block starts where the start offset changes.
    static constexpr int OffsetSplitFlag = 0x200;
    static constexpr int InverseFlag = 0x10000;
    static constexpr int NaturalLogFlag = 0x20000;

    QUuid SourceId;
    QUuid DataSetId;
    int Flags = 0;
    QString Text;
};

// The small table written to the right of the spectra: one label per row,
// one name per column, and per column one text per row.
struct ExportMetadataTable {
    bool NoMetadata = true;
    QStringList RowLabels;
    QStringList ColumnNames;
    QList<QStringList> Columns;
};
