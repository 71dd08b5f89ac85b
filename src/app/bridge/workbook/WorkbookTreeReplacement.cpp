/*
 * Swaps a folder tree for an archive's contents by renames, so the target is touched only once a
 * complete new tree stands ready. Prepare makes a fresh scratch folder, extracts into its "tree"
 * subfolder and checks the main document if asked to. Swap, which relies on a Prepare that
 * returned true, parks the old tree in the same folder as "replaced" before the new one moves in.
 * The destructor deletes that folder with whatever it still holds, which after a successful Swap
 * is the old tree.
 */
#include "app/bridge/workbook/WorkbookTreeReplacement.h"

#include "app/bridge/workbook/WorkbookMainDocument.h"
#include "app/bridge/workbook/WorkbookStaging.h"
#include "platform/zip/ZipArchiveExtractor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kExtractedTreeName = QStringLiteral("tree");
const QString kReplacedTreeName = QStringLiteral("replaced");

// For a target DATA/workbook this gives ".workbook-opening-". Prepare and RemoveLeftovers must
// share the prefix, or leftovers would not be recognised.
QString ReplacementPrefix(const QString& target)
{
    return QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral("-opening-");
}

// A rename works only within one file system, so the scratch folder must lie on the target's.
bool RenameTree(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

WorkbookTreeReplacement::WorkbookTreeReplacement(const QString& target, const QString& scratchFolder)
    : m_target(QDir::cleanPath(target)),
      m_scratchFolder(scratchFolder.isEmpty() ? QFileInfo(m_target).absolutePath() : QDir::cleanPath(scratchFolder))
{
}

WorkbookTreeReplacement::~WorkbookTreeReplacement()
{
    if (!m_fresh.isEmpty())
        QDir(m_fresh).removeRecursively();
}

void WorkbookTreeReplacement::RemoveLeftovers() const
{
    const QDir scratch(m_scratchFolder);
    // The names start with a dot, so the listing would skip them without QDir::Hidden.
    const QFileInfoList leftovers = scratch.entryInfoList({ReplacementPrefix(m_target) + QLatin1Char('*')},
                                                         QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& leftover : leftovers)
        QDir(leftover.filePath()).removeRecursively();
}

bool WorkbookTreeReplacement::Prepare(const QString& archivePath, const QString& mainDocumentRoot, QString& error)
{
    if (!QDir().mkpath(m_scratchFolder)) {
        error = QStringLiteral("the folder %1 cannot be made").arg(m_scratchFolder);
        return false;
    }
    RemoveLeftovers();
    QByteArray pattern = QFile::encodeName(m_scratchFolder + QLatin1Char('/') + ReplacementPrefix(m_target) +
                                           QStringLiteral("XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = QStringLiteral("no folder can be made beside %1").arg(m_target);
        return false;
    }
    // mkdtemp has replaced the XXXXXX in place by the real name. m_fresh is set only now, so after
    // an earlier failure the destructor has nothing to delete.
    m_fresh = QFile::decodeName(pattern);
    const Platform::ZipArchiveExtractor extractor(WorkbookStaging::ArchiveNameCheck());
    if (!extractor.ExtractInto(archivePath, ExtractedTree(), error))
        return false;
    if (!mainDocumentRoot.isEmpty()) {
        const QString mainDocument = WorkbookStaging::MainDocumentPathIn(ExtractedTree() + QStringLiteral("/EPUB"));
        if (!QFileInfo(mainDocument).isFile()) {
            error = QStringLiteral("the archive holds no EPUB/config/main.xml");
            return false;
        }
        if (!WorkbookMainDocument::Check(mainDocument, mainDocumentRoot, error))
            return false;
    }
    return true;
}

QString WorkbookTreeReplacement::ExtractedTree() const
{
    return m_fresh + QLatin1Char('/') + kExtractedTreeName;
}

bool WorkbookTreeReplacement::Swap(QString& error)
{
    const QString replaced = m_fresh + QLatin1Char('/') + kReplacedTreeName;
    const bool hadTree = QFileInfo::exists(m_target);
    // A folder cannot be renamed onto one with contents, so the old tree must leave first.
    if (hadTree && !RenameTree(m_target, replaced)) {
        error = QStringLiteral("%1 cannot be moved away").arg(m_target);
        return false;
    }
    QDir().mkpath(QFileInfo(m_target).absolutePath());
    // When this fails, the old tree, if there was one, is renamed back.
    if (!RenameTree(ExtractedTree(), m_target)) {
        error = QStringLiteral("the extracted tree cannot take the place of %1").arg(m_target);
        if (hadTree)
            RenameTree(replaced, m_target);
        return false;
    }
    return true;
}
