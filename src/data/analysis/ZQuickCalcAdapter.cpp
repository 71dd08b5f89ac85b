#include "data/analysis/ZQuickCalcAdapter.h"

namespace {

QString TemplateOf(int type)
{
    switch (type) {
    case ZQuickCalcAdapter::InverseType:
        return QStringLiteral("1/%1");
    case ZQuickCalcAdapter::NaturalLogType:
        return QStringLiteral("ln(%1)");
    default:
        return QString();
    }
}

}  // namespace

QString ZQuickCalcAdapter::DecorateName(int type, const QString& text, bool unitForm)
{
    if (unitForm) {
        if (type == NegationType || text.isEmpty())
            return text;
        if (type == NaturalLogType)
            return QString();
    }
    const QString pattern = TemplateOf(type);
    if (pattern.isEmpty())
        return text;
    QString result = pattern;
    return result.replace(QLatin1String("%1"), text);
}
