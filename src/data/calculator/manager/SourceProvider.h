#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

// A function name an outside source provider adds to the formula language.
struct ProviderFunctionName {
    QString name;
    int functionId = 0;
    quint16 languageId = 0;
};

// Data sources the repository does not hold. Callers ask the registered
// providers in registration order until one answers true.
class SourceProvider {
public:
    virtual ~SourceProvider() = default;
    // Recognises the EUID and gives its data-source type.
    virtual bool GetSourceType(const QUuid& euid, int& type) = 0;
    virtual bool FindUnit(const QUuid& euid, const QString& name, int& unit) = 0;
    virtual bool FindDataSet(const QUuid& euid, const QString& name, QUuid& dataSet) = 0;
    virtual bool GetDataGroup(const QUuid& euid, const QUuid& dataSet, int& groupType, int& groupNumber) = 0;
    virtual bool GetDataSetInfo(const QUuid& euid, int& dataSetCount, bool& followsRuns) = 0;
    virtual bool ListFunctionNames(QList<ProviderFunctionName>& names) = 0;
    virtual bool SuppliesSource(const QUuid& euid) = 0;
};
