#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/bundles/base/IDataBundleOwner.h"
#include "data/repository/export/ZExportProgressEventArgs.h"
#include "data/repository/export/ZExportSpectraRecords.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

class IFileWriteCalls;
class ZDataRepository;
class ZExportBlockCells;
class ZExportCellWriter;
class ZExportTextOutput;

namespace ZData {
class IDataBundle;
class IDataInfo;
class IDataSource;
class ZProgressEventArgs;
}  // namespace ZData

// The texts of the GPX and KML documents that a caller may localise; they
// keep their last values for as long as the program runs.
struct ZExportDocumentTexts {
    QString ExportTitle = QStringLiteral("Export Data");
    QString PointNameFormat = QStringLiteral("Point #%1");
    QString DataPointsFolderName = QStringLiteral("Data Points");
    QString RouteFolderName = QStringLiteral("Route");
    QString PathName = QStringLiteral("Path");
};

// Writes the recorded data of the open experiment to one file: a CSV or
// tab-separated table, a GPX or KML document of the GPS positions, or the
// spectrometry module's spectra table. The data are aligned in export
// bundles made through the repository and handed back before a call returns.
//
// The file is written beside its target and renamed over it only when the
// export succeeds; a failed or cancelled export leaves an existing file as
// it was. One object serves one call, on the data-engine thread.
class ZDataExport : public ZData::IDataBundleOwner, public ZEventHandlerHost {
public:
    // Kinds of file, by suffix.
    static constexpr int TabKind = 0;
    static constexpr int CsvKind = 1;
    static constexpr int GpxKind = 2;
    static constexpr int KmlKind = 3;

    ZDataExport();
    ZDataExport(bool filterByTokens, bool useChannelNames);
    ~ZDataExport();
    ZDataExport(const ZDataExport&) = delete;
    ZDataExport& operator=(const ZDataExport&) = delete;

    // ---- ZData::IDataBundleOwner ----
    QString GetOwnerName() override;
    bool OwnerOptionA() override;
    bool OwnerOptionB(const QUuid& euid) override;

    // Progress and cancel: a handler sets Cancel to stop the export.
    ZEvent<ZData::ZExportProgressEventArgs&, ZNullTypelist> ExportProgress;
    // Bundle number -> input index -> column code; the spectra table's.
    QMap<int, QMap<int, quint32>> ColumnCodes;
    bool FilterByTokens = false;
    bool UseChannelNames = false;
    // False leaves the repository's master date-time column out.
    bool IncludeDateTime = true;
    bool Cancelled = false;

    // The process-wide document texts.
    static ZExportDocumentTexts& DocumentTexts();

    // The system calls the files are written with; tests make them fail.
    void SetFileWriteCalls(const IFileWriteCalls& calls);

    // The whole export in the format the suffix selects. Mode 1 writes the
    // simple table (tables only); any other mode is the alignment mode of
    // the per-run export bundles. False on any failure or cancel.
    bool ExportData(const QString& fileName, int mode);
    // The spectra table; separatorKind as FieldSeparator's, the third
    // argument is not read.
    bool ExportSpectra(const QString& fileName, int separatorKind, int reserved,
                       const QList<ExportColumnItem*>& items, const QStringList& headerTexts,
                       const ExportMetadataTable& metadata);

    // Appends the EUIDs of the measurements to export; answers the list's
    // size.
    int IdentifyAllDataMeasurements(QList<QUuid>& euids);
    // "\t" for kind 0, "," (";" under a decimal comma) for 1 and 2, else
    // empty.
    QString FieldSeparator(int kind) const;

    // ---- Export bundles ----
    // The other columns' block, one block per run, the shared groups' blocks;
    // answers the number of bundles kept.
    int BuildExportBundles(const QList<QUuid>& euids, const QList<ZDataToken>& filter, int mode,
                           QList<ZData::IDataBundle*>& bundles);
    // A new, empty bundle in update, or null.
    ZData::IDataBundle* CreateExportBundle(int alignmentMode);
    // False when a handler cancelled.
    bool UpdateExportBundles(const QList<ZData::IDataBundle*>& bundles, unsigned rowLimit, bool report);
    void ReleaseExportBundles(QList<ZData::IDataBundle*>& bundles);

    // ---- GPS documents ----
    bool WriteGpxTracks(ZExportTextOutput& out, const QList<ZDataToken>& filter, int kind, int mode,
                        unsigned rowLimit);
    bool WriteKmlFolders(ZExportTextOutput& out, const QList<ZDataToken>& filter, int kind, int mode,
                         unsigned rowLimit);
    // A bundle's time, latitude, longitude and altitude inputs, -1 when absent.
    struct GpsInputs {
        int time = -1;
        int latitude = -1;
        int longitude = -1;
        int altitude = -1;
        // A track needs both coordinates.
        bool HasPosition() const { return latitude >= 0 && longitude >= 0; }
    };
    GpsInputs FindGpsInputs(ZData::IDataBundle& bundle);
    void SetCoordinateDecimals(ZData::IDataBundle& bundle, int input, int decimals);
    QString InputDataSetName(ZData::IDataBundle& bundle, int input);

    // ---- Spectra ----
    int GroupSpectrumItems(const QList<ExportColumnItem*>& items, QList<int>& firstItems, QList<QUuid>& groupIds);
    int BuildSpectrumBundles(const QList<ExportColumnItem*>& items, QList<ZData::IDataBundle*>& bundles);
    QString SpectrumColumnName(ZData::IDataInfo* dataSet, const ExportColumnItem& item, bool independentColumn);

private:
    struct Block;

    // The repository of the moment; null outside the data engine's life.
    static ZDataRepository* Repository();

    // ---- Files ----
    // Opens the target's temporary, runs the writer and commits only on true.
    template <class Writer>
    bool WriteFile(const QString& fileName, bool byteOrderMark, Writer&& writer);

    // ---- Measurements and blocks ----
    QList<Block> PlanBlocks(const QList<QUuid>& euids, int mode);
    static bool PassesFilter(const ZData::IDataInfo& dataSet, const QList<ZDataToken>& filter, bool filtering);
    // The one place export bundles are made.
    ZData::IDataBundle* NewBundle();
    void Discard(ZData::IDataBundle* bundle);
    void OnBundleProgress(ZData::IDataBundle& bundle, ZData::ZProgressEventArgs& args);
    // True when a handler cancelled.
    bool RaiseProgress(int stage, int kind, int value);

    // ---- Names ----
    QString LongNameOf(const ZData::IDataSource& source) const;
    QString LabelOf(const ZData::IDataSource& source) const;
    static QString JoinedTitle(const QString& label, const QString& dataSetName);
    static ZData::IDataSource* OwnerOf(ZData::IDataInfo* dataSet);

    // ---- Tables ----
    bool WriteAlignedTable(ZExportTextOutput& out, int kind, int mode);
    bool WriteSimpleTable(ZExportTextOutput& out, int kind);
    int WriteColumnHeader(ZExportTextOutput& out, const ZExportCellWriter& cells,
                          const QList<ZData::IDataBundle*>& bundles);
    void AppendBundleRow(QString& line, ZExportBlockCells& texts, int inputs, int row, const ZExportCellWriter& cells);

    // ---- GPS documents ----
    bool WriteGpsDocument(ZExportTextOutput& out, int kind, int mode);
    QString DocumentDescription() const;
    // The GPS bundles, prepared and refreshed; false without measurements
    // or bundles.
    bool PrepareGpsBundles(int kind, int mode, const QList<ZDataToken>& filter, unsigned rowLimit,
                           QList<ZData::IDataBundle*>& bundles);
    // Prepares the GPS bundles and hands each one that has a position to the
    // writer with its inputs and its row count; false without bundles.
    template <class TrackWriter>
    bool ForEachGpsTrack(const QList<ZDataToken>& filter, int kind, int mode, unsigned rowLimit, TrackWriter&& write);
    void WritePointDescription(QString& text, ZData::IDataBundle& bundle, int row, const QString& separator);
    static QString CoordinateAt(ZData::IDataBundle& bundle, int input, int row, int decimals);

    // ---- Spectra ----
    bool WriteSpectrumTable(ZExportTextOutput& out, int separatorKind, const QList<ZData::IDataBundle*>& bundles,
                            const QList<ExportColumnItem*>& items, const QStringList& headerTexts, int layout,
                            const ExportMetadataTable& metadata);
    int WriteSpectrumHeader(int type, QString& line, const ZExportCellWriter& cells,
                            const QList<ZData::IDataBundle*>& bundles, const QList<ExportColumnItem*>& items,
                            const QString& trailingText, bool endLine);
    static void AppendMetadataRow(QString& line, const ZExportCellWriter& cells, int row,
                                  const ExportMetadataTable& metadata);
    void CloseSpectrumBundle(ZData::IDataBundle* bundle, QMap<int, quint32>& codes,
                             QList<ZData::IDataBundle*>& bundles);

    const IFileWriteCalls* m_calls;
};
