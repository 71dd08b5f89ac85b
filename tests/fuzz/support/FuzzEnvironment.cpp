/*
 * Turns raw fuzz bytes into a parsed XML root, in a process set up on first use. The two input
 * functions turn oversized data away first, then prepare the environment, because the data file
 * goes into its staging folder. That file is written before the XML is parsed and stays until the
 * next write replaces it.
 */
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include "core/files/ApplicationFolders.h"
#include "core/support/XmlDocumentLoader.h"

#include "support/TempHome.h"

namespace FuzzSupport {

void EnsureEnvironment()
{
    // QCoreApplication keeps referring to argc and argv, so they are static and declared before
    // it.
    static int argc = 1;
    static char name[] = "kelvane_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static TestSupport::TempHome home;
    // The static initialiser runs the lambda on the first call only; later calls leave the folders
    // alone.
    static const bool staged = [] {
        const QString staging = home.Path() + QStringLiteral("/staging");
        QDir().mkpath(staging);
        SetExperimentStagingPath(QDir(staging));
        CreateStagingSubfolders();
        return true;
    }();
    (void)staged;
}

QDomElement ParseElement(const QByteArray& bytes, QDomDocument& document)
{
    return XmlDocumentLoader::Load(document, bytes, QStringLiteral("fuzz input")) ? document.documentElement()
                                                                                  : QDomElement();
}

XmlWithFile SplitXmlAndFile(const std::uint8_t* data, std::size_t size)
{
    return SplitXmlAt(data, size, QByteArrayLiteral("\n#file\n"));
}

XmlWithFile SplitXmlAt(const std::uint8_t* data, std::size_t size, const QByteArray& marker)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int at = bytes.indexOf(marker);
    if (at < 0)
        return {bytes, QByteArray()};
    // For "<a/>\n#file\nAB" the marker sits at 4 and is 7 long, so the file starts at 11 and is
    // "AB".
    return {bytes.left(at), bytes.mid(at + marker.size())};
}

QDomElement XmlInput(const std::uint8_t* data, std::size_t size, QDomDocument& document)
{
    if (size > MaxInputSize)
        return QDomElement();
    EnsureEnvironment();
    return ParseElement(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)), document);
}

QDomElement XmlWithFileInput(const std::uint8_t* data, std::size_t size, QDomDocument& document)
{
    if (size > MaxInputSize)
        return QDomElement();
    EnsureEnvironment();
    const XmlWithFile input = SplitXmlAndFile(data, size);
    // An input without the marker writes an empty file here, which clears the previous input's
    // bytes.
    WriteDataFile(input.file);
    return ParseElement(input.xml, document);
}

void WriteDataFile(const QByteArray& bytes)
{
    QFile file(GetExperimentStagingSubfolder(StagingSubfolderKind::Data).filePath(QStringLiteral("fuzz.tmp")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

}  // namespace FuzzSupport
