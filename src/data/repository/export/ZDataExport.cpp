/*
 * Starts an export and guards its file: the entry points choose the writer for a table, a GPS
 * document or a spectra table and run it inside WriteFile, which commits the file only after full
 * success. A writer puts its text into the ZExportTextOutput it is given and answers whether the
 * export went through. ExportData takes the format from the file name, while ExportSpectra is told
 * its separator. The measurements to export are picked from a data summary that the repository
 * constructs.
 */
#include "data/repository/export/ZDataExport.h"

#include <QtCore/QDebug>

#include "core/files/ZAtomicFileWriter.h"
#include "core/text/ZLocaleSettings.h"
#include "data/analysis/ZDataSummary.h"
#include "data/analysis/ZDataSummaryDefinition.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/repository/export/ZExportFormat.h"
#include "data/repository/export/ZExportTextOutput.h"
#include "data/values/DataSourceTypes.h"

namespace {

// The summary's inclusion levels: every measurement, or those a filter names.
constexpr int kAllMeasurements = 0;
constexpr int kFilteredMeasurements = 3;

// IdentifyAllDataMeasurements drops these types whether or not FilterByTokens is set.
bool IsNeverExported(int type)
{
    return type == ZDataSourceType::DataTimer || type == ZDataSourceType::Index
           || type == ZDataSourceType::IndependentReserved;
}

}  // namespace

ZDataExport::ZDataExport() : ZDataExport(false, false) {}

ZDataExport::ZDataExport(bool filterByTokens, bool useChannelNames)
    : FilterByTokens(filterByTokens),
      UseChannelNames(useChannelNames),
      m_calls(&PosixFileWriteCalls())
{
}

ZDataExport::~ZDataExport() = default;

QString ZDataExport::GetOwnerName()
{
    return QStringLiteral("ZDataExport");
}

bool ZDataExport::OwnerOptionA()
{
    return false;
}

bool ZDataExport::OwnerOptionB(const QUuid&)
{
    return false;
}

ZDataRepository* ZDataExport::Repository()
{
    return ZDataRepository::Instance();
}

ZExportDocumentTexts& ZDataExport::DocumentTexts()
{
    static ZExportDocumentTexts texts;
    return texts;
}

void ZDataExport::SetFileWriteCalls(const IFileWriteCalls& calls)
{
    // Only the address is kept, so the calls object has to outlive the last export made with it.
    m_calls = &calls;
}

template <class Writer>
bool ZDataExport::WriteFile(const QString& fileName, bool byteOrderMark, Writer&& writer)
{
    ZAtomicFileWriter file(fileName, *m_calls);
    if (!file.Open())
        return false;
    ZExportTextOutput out(file, byteOrderMark);
    // The answer is held until the output is flushed, so a cancelled export and a write error that
    // shows up only in the flush both end in Discard.
    const bool written = writer(out);
    // Every write and the commit are checked: a full disk or a refused
    // rename answers false and the old file stays.
    if (!out.Flush() || !written) {
        file.Discard();
        return false;
    }
    return file.Commit();
}

bool ZDataExport::ExportData(const QString& fileName, int mode)
{
    // Tested before WriteFile, so that no temporary file is opened when there is nothing to export
    // from.
    if (Repository() == nullptr) {
        qWarning() << "ZDataExport::ExportData: no repository";
        return false;
    }
    const int kind = ZExportFormat::KindOfFileName(fileName);
    return WriteFile(fileName, ZExportFormat::WritesByteOrderMark(kind), [&](ZExportTextOutput& out) {
        // The GPS kinds are tested first, so mode 1 means the simple table only for the table
        // kinds. For a GPX file, mode 1 is passed on to WriteGpsDocument like any other mode.
        if (kind == GpxKind || kind == KmlKind)
            return WriteGpsDocument(out, kind, mode);
        return mode == 1 ? WriteSimpleTable(out, kind) : WriteAlignedTable(out, kind, mode);
    });
}

bool ZDataExport::ExportSpectra(const QString& fileName, int separatorKind, int,
                                const QList<ExportColumnItem*>& items, const QStringList& headerTexts,
                                const ExportMetadataTable& metadata)
{
    if (Repository() == nullptr) {
        qWarning() << "ZDataExport::ExportSpectra: no repository";
        return false;
    }
    return WriteFile(fileName, false, [&](ZExportTextOutput& out) {
        QList<ZData::IDataBundle*> bundles;
        // Without bundles the answer is false, so WriteFile discards the temporary and an existing
        // file stays.
        if (BuildSpectrumBundles(items, bundles) == 0)
            return false;
        // The first item's flags decide the layout of the whole table; the layout bits of later
        // items aren't looked at here. The mask applies to the flags alone, as & binds tighter
        // than the conditional operator.
        const int layout = items.isEmpty() ? 0 : items.first()->Flags & ExportColumnItem::LayoutMask;
        return WriteSpectrumTable(out, separatorKind, bundles, items, headerTexts, layout, metadata);
    });
}

QString ZDataExport::FieldSeparator(int kind) const
{
    return ZExportFormat::FieldSeparator(kind, ZLocaleSettings::Instance().GetDecimalSeparator());
}

int ZDataExport::IdentifyAllDataMeasurements(QList<QUuid>& euids)
{
    if (Repository() == nullptr)
        return euids.size();
    // The null id excludes nothing, because no column is registered under it.
    const QUuid excluded = IncludeDateTime ? QUuid() : Repository()->GetMasterDateTimeToken().GetEUID();
    ZDataSummaryDefinition definition;
    definition.AddChild(new ZDataSummaryDefinition(ZDataSummaryDefinition::DataSourceKind));
    ZDataSummary summary;
    Repository()->ConstructDataSummary(&summary, &definition, FilterByTokens ? kFilteredMeasurements : kAllMeasurements,
                                       1, -1, -1, {});
    for (int i = 0; i < summary.GetChildCount(); ++i) {
        const ZDataSummary* entry = summary.GetChildSummary(i);
        if (entry == nullptr || entry->GetKind() != ZDataSummaryDefinition::DataSourceKind)
            continue;
        // Null both for an entry without a data source and for a source that is no data
        // measurement; either is passed over.
        auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(entry->GetDataSource());
        if (measurement == nullptr || measurement->GetEUID() == excluded
            || IsNeverExported(measurement->GetDataSourceType()))
            continue;
        euids.append(measurement->GetEUID());
        qDebug().noquote() << "ZDataExport::IdentifyAllDataMeasurements" << "Added " + measurement->GetMeasurementName();
    }
    return euids.size();
}
