// The module's two file requests: the import of a stand-alone experiment
// and the export of the current page's runs. Both hand the whole work to
// the controller and answer its result.
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryKeys.h"
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"
#include "app/viewmodels/JsonKeys.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVector>

using namespace SpectrometryRequestParameters;

// The three parameters are read and the controller is checked before anything changes, so a
// refused request leaves the loading flag as it was.
JsonObject SpectrometryModuleViewModel::OpenStandaloneExperiment(const JsonObject& params)
{
    QString folder;
    QString fileName;
    QStringList names;
    if (!ReadString(params, SpectrometryKeys::FolderName, folder) ||
        !ReadString(params, SpectrometryKeys::FileName, fileName) ||
        !ReadStringList(params, SpectrometryKeys::SpecMeasNames, names) || !m_controller)
        return ReplySuccess(false);
    // The import runs with the loading flag on, and the flag goes off whether the import answers
    // true or false. It is set to false outright, not put back to its earlier value, so a loading
    // phase begun by InitializeModule ends here too.
    m_controller->SetLoading(true);
    const bool imported = m_controller->ImportSpectrometerExperiment(folder, fileName, names, GetID());
    m_controller->SetLoading(false);
    return ReplySuccess(imported);
}

// Seven parameters are required and none has a default: one that cannot be read refuses the export
// before the controller is called. The loading flag is left alone here.
JsonObject SpectrometryModuleViewModel::ExportSpectrometryData(const JsonObject& params)
{
    QVector<int> runs;
    QString measurement;
    int quickCalcType = 0;
    QString fileName;
    QStringList headings;
    QStringList headerTexts;
    QStringList metadataTitles;
    if (!m_controller || !ReadNumberList(params, SpectrometryKeys::RunNumbers, runs) ||
        !ReadString(params, JsonKeys::measurementEUID, measurement) ||
        !ReadInteger(params, SpectrometryKeys::ExportQCType, quickCalcType) ||
        !ReadString(params, SpectrometryKeys::FileName, fileName) ||
        !ReadStringList(params, SpectrometryKeys::SpecMeasNames, headings) ||
        !ReadStringList(params, SpectrometryKeys::MetaDataStrings, headerTexts) ||
        !ReadStringList(params, SpectrometryKeys::ParamMetaDataNames, metadataTitles))
        return ReplySuccess(false);
    // Text that is not a valid UUID becomes a null QUuid and is still passed on; this method does
    // not refuse it.
    return ReplySuccess(m_controller->ExportData(fileName, runs, QUuid(measurement), quickCalcType, headings,
                                                 headerTexts, metadataTitles));
}
