#pragma once

#include "data/values/INameInUseQuery.h"
#include "data/values/ZNamespaceFactory.h"

// The application's name factory: the application's name templates, the
// special texts of runs, and names that no column of the repository holds.
// The data engine installs it at start unless a factory exists by then.
class QuarvoSuiteNameFactory : public Namespaces::ZNamespaceFactory {
public:
    // Enters the application's templates ("!Run %1!", "Trial #%1", ...).
    QuarvoSuiteNameFactory();

    // "?No Run?" for "Run", else "Bad namespace type".
    QString GetUndefinedName(QString nameSpace) const override;
    // "?No Run?" for "Run", else "*".
    QString GetNoneName(QString nameSpace) const override;
    // "?Monitor Run?" for "Run", else "*".
    QString GetMonitorName(QString nameSpace) const override;
    // False when the repository reports the name in use; true without one.
    bool IsNameAvailable(QString name) const override;

    // Replaces the template of a namespace that has one (the run and set name
    // formats of the page); false for any other namespace.
    bool ReplaceNameTemplate(const QString& nameSpace, const QString& nameTemplate);

    // The repository registers itself here while it exists (null removes it);
    // it must stay alive until it is removed.
    static void SetNameInUseQuery(const INameInUseQuery* query);
};
