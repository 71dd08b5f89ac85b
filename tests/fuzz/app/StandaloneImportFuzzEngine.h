#pragma once

// The whole import of a stand-alone experiment on one pair of staged files,
// for the two fuzz targets that each vary one of them: a controller over the
// real repository, parameter manager, experiment control and hardware
// manager (no spectrometer), the real view-model registry, and the staging
// workbook folder under the fuzz home. After each import either it failed
// and both files are byte for byte as they were, or it succeeded and the
// main document loads with the workbook's root and the module state reads
// as an object; anything else aborts.
#include "app/bridge/JsonValue.h"
#include "app/bridge/workbook/WorkbookStaging.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/support/SpectrometryLibraries.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "core/support/XmlDocumentLoader.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/usb/SimulatedUsbBus.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtXml/QDomDocument>

#include <cstdlib>
#include <memory>

namespace StandaloneImportFuzz {

constexpr char kStateFileName[] = "SpectrometryModule.json";

// A stand-alone experiment with one page of each kind, a graph with two
// axes, a table, a legend and tools; what the targets vary against.
inline QByteArray ValidMainDocument()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SpectrometerExperiment><Info/><Workspace><Controller/>"
        "<PageManager><Page PageType=\"0\" TabType=\"3\" RefSpectrum=\"2\" PageToolsShown=\"TRUE\"/>"
        "<Page PageType=\"3\" TabType=\"0\" LiveScanShown=\"1\" LiveScanPos=\"0.5,0.5\">"
        "<PageToolsInfo PageToolBandwidth=\"25\"/><PageDisplay PageDisplayType=\"0\">"
        "<LineGraph SecondAxisEnabled=\"TRUE\"><LineGraphPlotAreaElement><ZPlotArea>"
        "<ZLinearAxis><BundleInput BundleIndex=\"0\" BundleMeasID=\"{00000000-0000-0000-0000-000000000001}\"/>"
        "</ZLinearAxis><ZPlotAreaRenderSet><ZRenderSet LinearAxisQCType=\"3\"><ZLinearAxis>"
        "<BundleInput BundleIndex=\"1\" BundleMeasID=\"{00000000-0000-0000-0000-000000000002}\"/>"
        "<ZLinearAxisScaleValueController ZLASVCMinimumUnitValue=\"0\" ZLASVCMaximumUnitValue=\"1.5\"/>"
        "</ZLinearAxis></ZRenderSet></ZPlotAreaRenderSet><ZPlotAreaRenderSet><ZRenderSet><ZLinearAxis>"
        "<BundleInput BundleIndex=\"1\" BundleMeasID=\"{00000000-0000-0000-0000-000000000003}\"/>"
        "</ZLinearAxis></ZRenderSet></ZPlotAreaRenderSet></ZPlotArea></LineGraphPlotAreaElement>"
        "<PointletOwner><PlotArea><GraphSelectionTool LineGraphSelectionIndependentMinimum=\"400\">"
        "<GraphToolElement TokenDataSetID=\"{00000000-0000-0000-0000-000000000004}\"/></GraphSelectionTool>"
        "</PlotArea></PointletOwner></LineGraph></PageDisplay><PageDisplay PageDisplayType=\"1\"><Table>"
        "<DataBundle><BundleInput BundleIndex=\"0\" BundleMeasID=\"{00000000-0000-0000-0000-000000000002}\"/>"
        "</DataBundle></Table></PageDisplay><RunLegend ComparsionMode=\"1\"><RunItems>"
        "<RunItem DataSetID=\"{00000000-0000-0000-0000-000000000004}\" Selected=\"1\"/></RunItems></RunLegend>"
        "</Page></PageManager></Workspace><SnapshotManager/></SpectrometerExperiment>");
}

inline QByteArray ValidModuleState()
{
    return QByteArrayLiteral(
        "{\"moduleState\":{\"specViewModelID\":\"\",\"currentPageTabType\":{\"pageType\":0,\"tabType\":0},"
        "\"selectedSolutions\":{\"value\":[[0,1]]},\"analyzeLightPageState\":{\"currentRefSpectrum\":0},"
        "\"analyzeTimePageState\":{\"tabToolPanelShown\":{\"value\":[[0,false]]},"
        "\"tabBaseLiveScanInfo\":{\"value\":[[0,{\"shown\":false}]]},\"tabCachedBandwidth\":{\"value\":[[0,1]]},"
        "\"graphConfigAT\":{\"viewModelID\":\"\",\"InternalConfig\":{},\"RunVisibilityItems\":{},"
        "\"ToolManagerConfig\":{\"PlotAreaTools\":[]},\"PlotAreaConfigList\":[{\"InternalConfig\":{},"
        "\"IndependentAxisConfig\":{\"InternalConfig\":{\"CurrentMeasurementItem\":{}}},"
        "\"LeftAxisConfigList\":[{\"InternalConfig\":{\"CurrentMeasurementItem\":{}}}],"
        "\"RightAxisConfigList\":[]}]},\"tableConfigAbs\":{\"columns\":[{},{}]}}}}");
}

class Engine {
public:
    Engine()
    {
        FuzzSupport::EnsureEnvironment();
        SpectrometryTestSupport::StartSpectrometryLibraries(m_bus);
        m_controller = std::make_unique<SpectrometerController>(nullptr, QString());
        m_controller->InitializeNewModule();
        m_folder = WorkbookStaging::ConfigFolder(WorkbookStaging::WorkbookFolderName());
    }

    void Import(const QByteArray& main, const QByteArray& state)
    {
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        const QString mainPath = m_folder + QStringLiteral("/main.xml");
        const QString statePath = m_folder + QLatin1Char('/') + QLatin1String(kStateFileName);
        Write(mainPath, main);
        Write(statePath, state);
        const bool imported = m_controller->ImportSpectrometerExperiment(m_folder, QLatin1String(kStateFileName),
                                                                         {"I", "A", "T", "F1", "F2"}, m_moduleId);
        const QByteArray mainAfter = Read(mainPath);
        const QByteArray stateAfter = Read(statePath);
        if (!imported) {
            if (mainAfter != main || stateAfter != state)
                std::abort();
        } else {
            QDomDocument document;
            JsonValue value;
            if (!XmlDocumentLoader::Load(document, mainAfter, QStringLiteral("main.xml")) ||
                ReadJson(std::string_view(stateAfter.constData(), static_cast<std::size_t>(stateAfter.size())),
                         value) != JsonReadError::None ||
                !value.IsObject())
                std::abort();
        }
        ViewModelHandler::Instance()->DeleteNonPersistentViewModels();
    }

private:
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    Platform::SimulatedUsbBus m_bus;
    std::unique_ptr<SpectrometerController> m_controller;
    QString m_folder;
    QUuid m_moduleId = QUuid::createUuid();
};

}  // namespace StandaloneImportFuzz
