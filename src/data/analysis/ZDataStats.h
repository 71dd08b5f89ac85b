#pragma once

#include "core/support/ISavable.h"

#include <QtXml/QDomDocument>

// The statistics of one column. So far it only keeps what a workbook stored
// for it: the statistics element read from a data set's XML is kept as it
// was and written back unchanged, so that nothing of it is lost between a
// load and a save. The computation itself is not here yet.
class ZDataStats : public ISavable {
public:
    // No results yet and nothing kept.
    ZDataStats() = default;
    ~ZDataStats() override = default;
    ZDataStats(const ZDataStats&) = delete;
    ZDataStats& operator=(const ZDataStats&) = delete;

    // Writes the kept attributes and children onto the element; nothing when
    // nothing is kept.
    void SaveToXml(QDomElement& element) const override;
    // Keeps a copy of the element's attributes and children, replacing what
    // was kept. False for a null element, which keeps nothing.
    bool LoadFromXml(const QDomElement& element) override;

private:
    // The kept element, in a document of its own so that it outlives the
    // document it was read from.
    QDomDocument m_kept;
};
