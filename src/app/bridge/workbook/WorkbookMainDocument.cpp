/*
 * Writes the workbook's main XML document from its section owners and hands the parsed sections
 * back to them. Write collects every section in memory before it touches the file, so a failed
 * save does not depend on how far the owners got. Read and Check share one loader, and Check stops
 * after looking at the root. The order of calls in Read is fixed and differs from the order in
 * which Write lays the sections out, because later owners build on what earlier ones restored. The
 * class keeps no document between calls.
 */
#include "app/bridge/workbook/WorkbookMainDocument.h"

#include "app/bridge/workbook/IWorkbookSections.h"
#include "core/files/ZAtomicFileWriter.h"
#include "core/support/XmlDocumentLoader.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace {

// Write and Read share these names, so they have to stay as they are for existing workbooks to
// load. AirvaneState is read but not written here: it is found in older workbooks, and current
// ones use the device state element.
const QString kNameFactoryElement = QStringLiteral("NameFactory");
const QString kHardwareElement = QStringLiteral("Hardware");
const QString kDataRepositoryElement = QStringLiteral("DataRepository");
const QString kCalculationManagerElement = QStringLiteral("CalculationManager");
const QString kExperimentControlElement = QStringLiteral("ExperimentControl");
const QString kWorkbookElement = QStringLiteral("Workbook");
const QString kViewModelsElement = QStringLiteral("ViewModels");
const QString kSigGenStateElement = QStringLiteral("SigGenState");
const QString kAirvaneStateElement = QStringLiteral("AirvaneState");
const QString kDeviceStateElement = QStringLiteral("TrundleAccessoryState");

// A QDomElement is a handle to a shared node, so what an owner adds to the returned copy lands in
// the document.
QDomElement AppendMainDocumentSection(QDomDocument& document, QDomElement& parent, const QString& name)
{
    QDomElement element = document.createElement(name);
    parent.appendChild(element);
    return element;
}

// The file as a document; false with the reason when the file is missing,
// unreadable or refused by the loader.
bool LoadMainDocumentFile(const QString& path, QDomDocument& document, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1 cannot be opened: %2").arg(path, file.errorString());
        return false;
    }
    // The loader gets the path along with the bytes; the file is read whole, so its size is also
    // the memory needed.
    if (!XmlDocumentLoader::Load(document, file.readAll(), path)) {
        error = QStringLiteral("%1 is no readable XML document").arg(path);
        return false;
    }
    return true;
}

}  // namespace

// Write uses this name for the root, while Read and Check take the expected name from their
// caller. A document from Write is therefore found only when they are given this same name.
const QString& WorkbookMainDocument::DefaultRootName()
{
    static const QString name = QStringLiteral("QuarvoSuiteApplication");
    return name;
}

bool WorkbookMainDocument::Write(IWorkbookSections& sections, const QString& path)
{
    // Comes first so that the repository and the experiment controller are not saved while samples
    // are still arriving.
    sections.StopSampling();
    QDomDocument document;
    QDomElement root = document.createElement(DefaultRootName());
    document.appendChild(root);

    QDomElement nameFactory = AppendMainDocumentSection(document, root, kNameFactoryElement);
    sections.SaveNameFactory(nameFactory);
    QDomElement hardware = AppendMainDocumentSection(document, root, kHardwareElement);
    sections.SaveHardware(hardware);
    QDomElement repository = AppendMainDocumentSection(document, root, kDataRepositoryElement);
    sections.SaveRepository(repository);
    QDomElement calculations = AppendMainDocumentSection(document, root, kCalculationManagerElement);
    sections.SaveCalculations(calculations);
    QDomElement experiment = AppendMainDocumentSection(document, root, kExperimentControlElement);
    sections.SaveExperimentControl(experiment);

    // Built apart from the root and attached only after its children are filled, which places it
    // behind the five library sections.
    QDomElement workbook = document.createElement(kWorkbookElement);
    QDomElement viewModels = AppendMainDocumentSection(document, workbook, kViewModelsElement);
    sections.SaveViewModels(viewModels);
    QDomElement sigGen = AppendMainDocumentSection(document, workbook, kSigGenStateElement);
    sections.SaveSigGenState(sigGen);
    // The element is left out altogether when there is nothing to remember, and Read then skips
    // LoadDeviceState. The signal generator's element, by contrast, is always written.
    if (sections.HasDeviceState()) {
        QDomElement deviceState = AppendMainDocumentSection(document, workbook, kDeviceStateElement);
        sections.SaveDeviceState(deviceState);
    }
    root.appendChild(workbook);

    ZAtomicFileWriter writer(path);
    // The chain stops at the first step that fails, so Commit is reached only after a complete
    // write. One message covers all three failures, whichever step it was.
    if (!writer.Open() || !writer.Write(document.toByteArray(1)) || !writer.Commit()) {
        qDebug("WorkbookMainDocument::Write: Could not open main.xml for writing (%s)", qUtf8Printable(path));
        return false;
    }
    qDebug("saveHardware");
    return true;
}

// Returns true once the file has parsed, even if no section was found; a caller that must know
// whether the root matches uses Check first.
bool WorkbookMainDocument::Read(IWorkbookSections& sections, const QString& path, const QString& rootName)
{
    QDomDocument document;
    QString error;
    if (!LoadMainDocumentFile(path, document, error)) {
        // Detection may be paused for the load, and with no section handed out nothing else here
        // would start it again.
        sections.ResumeDetection();
        qDebug("WorkbookMainDocument::Read: Error opening main.xml: %s", qUtf8Printable(error));
        return false;
    }
    // A root of another name reads as a document without sections.
    const QDomElement root = document.firstChildElement(rootName);
    // The name registries come before the objects that use numbered names. A missing section is
    // passed as a null element, since firstChildElement on a null element gives null again.
    sections.LoadNameFactory(root.firstChildElement(kNameFactoryElement));
    sections.LoadHardware(root.firstChildElement(kHardwareElement));
    // The experiment controller is loaded ahead of the repository and the calculations, although
    // Write places it after them.
    sections.LoadExperimentControl(root.firstChildElement(kExperimentControlElement));
    sections.LoadRepository(root.firstChildElement(kDataRepositoryElement));
    sections.LoadCalculations(root.firstChildElement(kCalculationManagerElement));
    // Older documents hold their view models directly under the root.
    const QDomElement workbook = root.firstChildElement(kWorkbookElement);
    const QDomElement viewModels = (workbook.isNull() ? root : workbook).firstChildElement(kViewModelsElement);
    if (!viewModels.isNull())
        sections.LoadViewModels(viewModels);
    if (!workbook.isNull()) {
        const QDomElement sigGen = workbook.firstChildElement(kSigGenStateElement);
        if (!sigGen.isNull())
            sections.LoadSigGenState(sigGen);
        // Called even without the element, because the owner then drops a fan setting still
        // pending from an earlier workbook. The device state follows, so it is loaded after any
        // old fan setting has been applied.
        sections.LoadAirvaneState(workbook.firstChildElement(kAirvaneStateElement));
        const QDomElement deviceState = workbook.firstChildElement(kDeviceStateElement);
        if (!deviceState.isNull())
            sections.LoadDeviceState(deviceState);
    }
    // Has to come last: it activates the settings that the experiment controller restored above,
    // with the data and view models already in place.
    sections.ReactivateExperimentSettings();
    return true;
}

bool WorkbookMainDocument::Check(const QString& path, const QString& rootName, QString& error)
{
    QDomDocument document;
    if (!LoadMainDocumentFile(path, document, error))
        return false;
    // Read would accept such a document as one without sections, so this is where a wrong root
    // name is caught, with a reason for the caller.
    if (document.firstChildElement(rootName).isNull()) {
        error = QStringLiteral("%1 has no root element \"%2\"").arg(path, rootName);
        return false;
    }
    return true;
}
