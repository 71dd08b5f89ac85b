// A workbook's main document from outside: the bytes as main.xml, checked
// and read into the libraries' sections with no data engine behind them.
// Neither may crash, and a document the check refuses reads as nothing.
#include "app/bridge/workbook/WorkbookLibrarySections.h"
#include "app/bridge/workbook/WorkbookMainDocument.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("main.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        return 0;
    file.close();

    const QString& root = WorkbookMainDocument::DefaultRootName();
    QString error;
    const bool checked = WorkbookMainDocument::Check(path, root, error);
    if (!checked && error.isEmpty())
        std::abort();
    WorkbookLibrarySections sections;
    const bool read = WorkbookMainDocument::Read(sections, path, root);
    // A document the reader takes passes the check unless its root differs.
    if (checked && !read)
        std::abort();
    return 0;
}
