#pragma once

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace TestSupport {

// Points KELVANE_HOME at a fresh folder for the life of the object and
// restores the previous value afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The folder KELVANE_HOME points at while the object lives.
    QString Path() const;

    // The home of the running test process.
    static QString Current();

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
    bool m_hadPrevious;
};

}  // namespace TestSupport
