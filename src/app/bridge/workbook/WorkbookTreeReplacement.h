#pragma once

#include <QtCore/QString>

// Replaces a folder tree by the contents of an archive, so that a refused or
// broken archive leaves the tree as it was.
//
// Prepare checks the archive whole and extracts it into a fresh folder in
// the scratch folder, by default the target's parent (the same file system;
// leftovers of an earlier, killed run are removed first). Swap then renames the old tree away and the new one into
// place. Whatever is not swapped in is removed with the object.
class WorkbookTreeReplacement {
public:
    // A scratch folder other than the target's parent is for targets whose
    // parent is rebuilt between Prepare and Swap.
    explicit WorkbookTreeReplacement(const QString& target, const QString& scratchFolder = QString());
    ~WorkbookTreeReplacement();
    WorkbookTreeReplacement(const WorkbookTreeReplacement&) = delete;
    WorkbookTreeReplacement& operator=(const WorkbookTreeReplacement&) = delete;

    // False, with the reason, when the archive is refused or cannot be
    // extracted. With a main document root name, the extracted
    // EPUB/config/main.xml must load and have that root.
    bool Prepare(const QString& archivePath, const QString& mainDocumentRoot, QString& error);

    // The path the archive's contents are extracted to until the swap.
    QString ExtractedTree() const;

    // The prepared tree takes the target's place; the old one is removed.
    bool Swap(QString& error);

private:
    void RemoveLeftovers() const;

    QString m_target;
    QString m_scratchFolder;
    QString m_fresh;
};
