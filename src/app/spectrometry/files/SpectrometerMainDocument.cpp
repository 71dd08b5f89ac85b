// The stand-alone experiment's main document turned into the workbook's.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/files/SpectrometryImportNames.h"
#include "app/spectrometry/requests/SpectrometryViewModelFactory.h"

#include <QtXml/QDomDocument>

namespace {

using namespace SpectrometryImportNames;

constexpr int kGraphViewModelType = 10;

QDomElement MakeViewModelElement(QDomDocument& document, const QUuid& id, int type)
{
    QDomElement viewModel = document.createElement(QStringLiteral("ViewModel"));
    viewModel.setAttribute(QStringLiteral("ViewModelID"), QString::fromStdString(HandlerParams::EuidText(id)));
    viewModel.setAttribute(QStringLiteral("ViewModelType"), QString::number(type));
    return viewModel;
}

}  // namespace

// The document is changed in place and then returned as text. QDom elements are handles to shared
// nodes, so appending one links the node itself into the tree. Without the experiment's root
// element only the declaration is treated.
QByteArray SpectrometerController::RewriteMainDocument(QDomDocument& document, const QUuid& viewModelId,
                                                       const QList<ImportedGraphIds>& graphs) const
{
    QDomElement root = document.firstChildElement(QLatin1String(kExperimentRoot));
    if (!root.isNull()) {
        const QDomElement workspace = root.firstChildElement(QLatin1String(kWorkspace));
        const QDomElement snapshots = root.firstChildElement(QStringLiteral("SnapshotManager"));
        QDomElement workbook = document.createElement(QStringLiteral("Workbook"));
        QDomElement viewModels = document.createElement(QStringLiteral("ViewModels"));
        QDomElement module = MakeViewModelElement(document, viewModelId, kSpectrometryModuleViewModelType);
        SaveToXml(module);
        viewModels.appendChild(module);
        for (const ImportedGraphIds& graph : graphs) {
            QDomElement viewModel = MakeViewModelElement(document, graph[ImportedGraphIds::ViewModel],
                                                         kGraphViewModelType);
            QDomElement axes = document.createElement(QStringLiteral("YAxisList"));
            // The left axis is listed before the right one, and an axis with a null id gets no
            // item: a graph with only a left axis has a YAxisList of one entry.
            for (const ImportedGraphIds::Entry axis : {ImportedGraphIds::LeftAxis, ImportedGraphIds::RightAxis}) {
                if (!graph[axis].isNull())
                    AppendYAxisItem(axes, graph[axis]);
            }
            viewModel.appendChild(axes);
            viewModels.appendChild(viewModel);
        }
        workbook.appendChild(viewModels);
        root.appendChild(workbook);
        // Renaming the root instead of building a new one keeps its attributes and its other
        // children. Only Workspace and SnapshotManager are taken out.
        root.setTagName(QLatin1String(kWorkbookRoot));
        if (!workspace.isNull())
            root.removeChild(workspace);
        if (!snapshots.isNull())
            root.removeChild(snapshots);
    }
    // The text is UTF-8 whatever the experiment declared.
    const QDomNode declaration = document.firstChild();
    // toByteArray writes UTF-8, so a kept declaration of, say, UTF-16 would contradict the bytes.
    // The test limits the replacement to a leading xml declaration; a document without one gets
    // none.
    if (declaration.isProcessingInstruction() && declaration.nodeName() == QLatin1String("xml"))
        document.replaceChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                                   QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                              declaration);
    return document.toByteArray(1);
}

bool SpectrometerController::AppendYAxisItem(QDomElement& list, const QUuid& axisId)
{
    // The item is created through the list's own document, so the caller need not pass one. AxisID
    // has the same text form as the ActiveAxisId of the imported tools, which lets the two be
    // matched.
    QDomElement item = list.ownerDocument().createElement(QStringLiteral("YAxisItem"));
    if (item.isNull())
        return false;
    item.setAttribute(QStringLiteral("AxisID"), QString::fromStdString(HandlerParams::EuidText(axisId)));
    list.appendChild(item);
    return true;
}
