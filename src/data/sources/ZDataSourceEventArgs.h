#pragma once

#include "core/events/ZEventArgs.h"
#include "core/text/ZNumberFormatter.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The records of a column's events (ZData::IDataSource) and of the
// repository's generic-type notice raised on a column's behalf.
namespace ZData {

class IDataSource;

// The names of a column by kind, as GetName asks for them and as
// ZNameChangedEventArgs reports them (the measurement name never changes
// through an event); GetName answers any other kind with the generic type
// name.
enum NameKind : qint32 {
    ShortNameKind = 1,
    LongNameKind = 2,
    SymbolNameKind = 3,
    MeasurementNameKind = 4,
};

// The column is about to become a column of another type. Filled by the
// column classes that change type.
class ZDataSourceTypeChangingArgs : public ZEventArgs {
public:
    ZDataSourceTypeChangingArgs() = default;
    ZDataSourceTypeChangingArgs(int type, const ZDataToken& sourceToken, bool isFinished)
        : dataSourceType(type), token(sourceToken), finished(isFinished)
    {
    }

    int dataSourceType = 0;
    ZDataToken token;
    bool finished = false;
};

class ZNameChangedEventArgs : public ZEventArgs {
public:
    ZNameChangedEventArgs(const QString& oldText, const QString& newText, qint32 kind)
        : oldName(oldText), newName(newText), nameKind(kind)
    {
    }

    QString oldName;
    QString newName;
    qint32 nameKind;  // a NameKind
};

class ZVisibilityChangedEventArgs : public ZEventArgs {
public:
    ZVisibilityChangedEventArgs(bool wasVisible, bool isVisible) : oldVisibility(wasVisible), newVisibility(isVisible)
    {
    }

    bool oldVisibility;
    bool newVisibility;
};

class ZDataSourceDeletedEventArgs : public ZEventArgs {
public:
    ZDataSourceDeletedEventArgs(IDataSource* deleted, bool kept) : source(deleted), keptForUndelete(kept) {}

    IDataSource* source;
    // False when the column goes for good, true when it may be restored.
    bool keptForUndelete;
};

class ZDataSourceUndeletedEventArgs : public ZEventArgs {
public:
    explicit ZDataSourceUndeletedEventArgs(IDataSource* restored) : source(restored) {}

    IDataSource* source;
};

// Base unit or default unit changed.
class ZUnitChangedEventArgs : public ZEventArgs {
public:
    ZUnitChangedEventArgs(qint32 oldId, qint32 newId, qint32 changeReason)
        : oldUnit(oldId), newUnit(newId), reason(changeReason)
    {
    }

    qint32 oldUnit;
    qint32 newUnit;
    // The caller's reason, passed through; 0 when the column decided.
    qint32 reason;
};

class ZNumberFormatterChangedEventArgs : public ZEventArgs {
public:
    ZNumberFormatterChangedEventArgs(const ZNumberFormatter& before, const ZNumberFormatter& after)
        : oldFormatter(before), newFormatter(after)
    {
    }

    ZNumberFormatter oldFormatter;
    ZNumberFormatter newFormatter;
};

class ZNamingConventionEventArgs : public ZEventArgs {
public:
    ZNamingConventionEventArgs(qint32 newValue, qint32 oldValue) : newConvention(newValue), oldConvention(oldValue) {}

    qint32 newConvention;
    qint32 oldConvention;
};

class ZMeasurementShowUnitsArgs : public ZEventArgs {
public:
    explicit ZMeasurementShowUnitsArgs(bool show) : showUnits(show) {}

    bool showUnits;
};

class ZShowMeasurementSymbolArgs : public ZEventArgs {
public:
    explicit ZShowMeasurementSymbolArgs(bool show) : showSymbol(show) {}

    bool showSymbol;
};

// Some accuracy setting changed; listeners read the new settings.
class ZErrorChangedEventArgs : public ZEventArgs {};

// The repository's notice that a column changed its generic type or base
// unit, with the values before the change.
class ZDataSourceGenericTypeUnitChangedArgs : public ZEventArgs {
public:
    ZDataSourceGenericTypeUnitChangedArgs(IDataSource* changed, int genericType, int baseUnit)
        : source(changed), oldGenericType(genericType), oldBaseUnit(baseUnit)
    {
    }

    IDataSource* source;
    int oldGenericType;
    int oldBaseUnit;
};

}  // namespace ZData
