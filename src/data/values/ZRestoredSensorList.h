#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// The names of the sensors restored from a saved file. The interface loader
// adds each one; the hardware manager asks. Nothing removes names.
class ZRestoredSensorList {
public:
    // The process-wide list, made on first use.
    static ZRestoredSensorList& Instance();

    // Appends the name unless it is in the list already.
    void Add(const QString& name);
    bool Contains(const QString& name) const;

private:
    ZRestoredSensorList() = default;

    QList<QString> m_names;
};
