#pragma once

#include <QtCore/QByteArray>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <cstddef>
#include <cstdint>

// The entry point every fuzz target defines: it takes one input of outside
// bytes, loads it and works the loaded object a little. It must never crash,
// whatever the bytes. The build renames each target's entry
// (fuzz/support/FuzzTargets.h), so that all targets share one program.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace FuzzSupport {

// Sets up what the libraries expect of a process once: a QCoreApplication, a
// fresh home folder (KELVANE_HOME) and in it an experiment staging folder with
// its subfolders, all kept to the end.
void EnsureEnvironment();

// The bytes as one XML document, read through the program's depth-capped
// loader; its root element, null when they do not load. The document must
// outlive the element.
QDomElement ParseElement(const QByteArray& bytes, QDomDocument& document);

// Inputs that carry a cache file as well: the XML comes first, then, after
// the first line "#file", the bytes of the staging file "data/fuzz.tmp" that
// the XML may name.
struct XmlWithFile {
    QByteArray xml;
    QByteArray file;
};
XmlWithFile SplitXmlAndFile(const std::uint8_t* data, std::size_t size);
// The same split at another marker line (such as "\n#packet\n"); without
// the marker everything is XML.
XmlWithFile SplitXmlAt(const std::uint8_t* data, std::size_t size, const QByteArray& marker);
// Writes the file of such an input into the staging "data" folder.
void WriteDataFile(const QByteArray& bytes);

// Inputs larger than this are skipped: they only slow the search down.
constexpr std::size_t MaxInputSize = 1 << 16;

// The start of the XML targets: sets up the environment and answers the
// input's root element, null for an input too large or not XML.
QDomElement XmlInput(const std::uint8_t* data, std::size_t size, QDomDocument& document);
// The same for inputs that carry a cache file, which goes to the staging
// folder first.
QDomElement XmlWithFileInput(const std::uint8_t* data, std::size_t size, QDomDocument& document);

}  // namespace FuzzSupport
