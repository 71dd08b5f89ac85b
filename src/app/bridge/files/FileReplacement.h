#pragma once

#include <string>

// Puts a copied or moved file or folder where the destination is, so that a
// failure changes nothing. The transfer goes to a new hidden name beside the
// destination (".NAME.replacing-" and a unique suffix); only once it worked
// does that take the destination's place: a plain rename over a file, or, when
// a folder is involved, the old one renamed aside, the new one in and the old
// one removed (put back if the new one cannot go in). A failed move returns
// the source to where it was, and the parent folders made for the transfer go
// again. A transfer that worked but made nothing (a folder without visible
// entries copies to nothing) removes the destination, as it would have been
// made room for.
class FileReplacement {
public:
    // Copies or moves source to destination; the destination does not exist
    // when it is called. True when it worked.
    using Transfer = bool (*)(const std::string& source, const std::string& destination);

    // The name of the request it serves, for the log ("copy", "move").
    FileReplacement(const char* method, Transfer transfer, bool movesSource);

    // False, with the destination, the source and the folders above them as
    // they were, when the transfer or the replacement failed, or when a
    // folder would replace a file (a file the user expects stays a file).
    bool Run(const std::string& source, const std::string& destination) const;

private:
    bool Replace(const std::string& transferred, const std::string& destination) const;

    const char* m_method;
    Transfer m_transfer;
    bool m_movesSource;
};
