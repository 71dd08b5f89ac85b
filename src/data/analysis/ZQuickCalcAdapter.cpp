/*
 * Puts one processor between a column and the adapter below it. Single and block reads call the
 * base class first and run Apply on the dependent values it delivered; writes run Unapply on a
 * copy and hand that to the base class. With a reciprocal, an upstream 4 reads as 0.25, and
 * writing 0.25 passes 4 on. The type code and the processor change together in ReplaceProcessor,
 * which both setting changes and XML loading go through. A separate table of templates serves
 * DecorateName.
 */
#include "data/analysis/ZQuickCalcAdapter.h"

#include "core/support/XmlAttributes.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/values/ZAdapterSettings.h"

#include <QtCore/QHash>
#include <QtXml/QDomElement>

namespace {

const QString TypeAttribute = QStringLiteral("QuickCalcType");

// Registered at the data engine's start, read on its thread.
QHash<int, QString>& NameTemplates()
{
    // A local static is built on first use, so registering a template does not depend on the
    // initialisation order of other files. The table has no lock of its own.
    static QHash<int, QString> templates;
    return templates;
}

}  // namespace

ZQuickCalcAdapter::ZQuickCalcAdapter() : ZQuickCalcAdapter(DefaultRank, NoType) {}

// The processor is never null after this, because CreateProcessor falls back to the shared
// default; the other methods therefore call it unchecked.
ZQuickCalcAdapter::ZQuickCalcAdapter(qint32 rank, int type)
    : ZDataAdapter(rank), m_type(type), m_processor(CreateProcessor(type))
{
}

ZQuickCalcAdapter::~ZQuickCalcAdapter()
{
    // Other adapters may hold the same default object, so deleting it here would leave them with a
    // dangling pointer.
    if (m_processor != ZQuickCalcProcessor::Default())
        delete m_processor;
}

ZQuickCalcProcessor* ZQuickCalcAdapter::CreateProcessor(int type)
{
    std::unique_ptr<ZQuickCalcProcessor> processor = ZQuickCalcProcessor::Create(type);
    // Ownership of a created processor passes to the caller, who must delete it unless it is the
    // default.
    return processor != nullptr ? processor.release() : ZQuickCalcProcessor::Default();
}

void ZQuickCalcAdapter::ReplaceProcessor(int type)
{
    // The old processor is deleted only after the member points to the new one, so the member
    // never refers to a deleted object.
    ZQuickCalcProcessor* previous = m_processor;
    m_type = type;
    m_processor = CreateProcessor(type);
    if (previous != ZQuickCalcProcessor::Default())
        delete previous;
}

void ZQuickCalcAdapter::SetQuickCalcType(const QVariant& type)
{
    // A value that cannot be converted gives 0, so it selects type 0 rather than keeping the
    // current type.
    ReplaceProcessor(type.toInt());
}

ZDataAdapter* ZQuickCalcAdapter::Clone() const
{
    return new ZQuickCalcAdapter(static_cast<qint32>(GetRank()), m_processor->GetType());
}

qint32 ZQuickCalcAdapter::GetAdapterType() const
{
    return ZDataAdapterType::QuickCalculation;
}

ZAdapterSettings ZQuickCalcAdapter::GetAdapterSettings() const
{
    return MakeSettings(QVariant(m_type));
}

qint32 ZQuickCalcAdapter::GetSettingCount() const
{
    return 1;
}

void ZQuickCalcAdapter::SetSettingValue1(QVariant value)
{
    SetQuickCalcType(value);
}

bool ZQuickCalcAdapter::PassesLiveData() const
{
    return false;
}

void ZQuickCalcAdapter::SaveToXml(QDomElement& element) const
{
    ZDataAdapter::SaveToXml(element);
    WriteIntAttribute(element, TypeAttribute, m_type);
}

bool ZQuickCalcAdapter::LoadFromXml(const QDomElement& element)
{
    // A false result is returned but does not stop the load: the type is still read and the
    // processor replaced.
    const bool loaded = ZDataAdapter::LoadFromXml(element);
    int type = 0;
    if (!ReadIntAttribute(element, TypeAttribute, type))
        type = 0;
    ReplaceProcessor(type);
    return loaded;
}

QString ZQuickCalcAdapter::DecorateName(int type, const QString& text, bool unitForm)
{
    if (unitForm) {
        // An empty unit has to leave before the template is used, or a template such as 1/%1 would
        // show a bare 1/.
        if (type == NegationType || text.isEmpty())
            return text;
        if (type == NaturalLogType)
            return QString();
    }
    const auto found = NameTemplates().constFind(type);
    if (found == NameTemplates().constEnd())
        return text;
    QString result = found.value();
    // Works on a copy, so the registered template keeps its placeholders for the next call. A
    // template %1*%1 with the text s gives s*s.
    return result.replace(QLatin1String("%1"), text);
}

void ZQuickCalcAdapter::RegisterNameTemplate(int type, const QString& nameTemplate)
{
    NameTemplates().insert(type, nameTemplate);
}

ZDataResultCode ZQuickCalcAdapter::Transformed(ZDataResultCode upstream, ZDataValue& value) const
{
    // After a failed read the value stays as the upstream left it and the upstream's code is
    // returned. After a successful one the processor's code is the answer, so the read can still
    // fail here.
    return upstream == ZDataResultCode::NoError ? m_processor->Apply(value) : upstream;
}

ZDataValue ZQuickCalcAdapter::Unapplied(const ZDataValue& value) const
{
    ZDataValue copy = value;
    m_processor->Unapply(copy);
    return copy;
}

QVector<ZDataValue> ZQuickCalcAdapter::Unapplied(const QVector<ZDataValue>& values) const
{
    // The copy shares its buffer with the caller's vector until the loop's write access detaches
    // it, so the caller's values stay unchanged.
    QVector<ZDataValue> copy = values;
    for (ZDataValue& value : copy)
        m_processor->Unapply(value);
    return copy;
}

ZDataResultCode ZQuickCalcAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    // The base call is evaluated before Transformed runs, and the value goes by reference, so the
    // processor sees what was just read.
    return Transformed(ZDataAdapter::GetDependentValue(index, value), value);
}

ZDataResultCode ZQuickCalcAdapter::GetDependentValues(unsigned first, unsigned& count,
                                                      QVector<ZDataValue>& values) const
{
    const ZDataResultCode result = ZDataAdapter::GetDependentValues(first, count, values);
    if (result != ZDataResultCode::NoError)
        return result;
    // Codes from Apply are not passed on, so a value it refuses does not fail the whole block.
    for (ZDataValue& value : values)
        m_processor->Apply(value);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZQuickCalcAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                     ZDataValue& dependent) const
{
    // The search runs on independent values, which need no conversion; only the dependent value
    // found is transformed.
    return Transformed(ZDataAdapter::FindIndexForValue(independent, index, dependent), dependent);
}

ZDataResultCode ZQuickCalcAdapter::GetLastDependentValue(ZDataValue& value) const
{
    return Transformed(ZDataAdapter::GetLastDependentValue(value), value);
}

ZDataResultCode ZQuickCalcAdapter::LookUpValue(const ZDataValue& key, ZDataValue& value) const
{
    return Transformed(ZDataAdapter::LookUpValue(key, value), value);
}

void ZQuickCalcAdapter::TransformValue(ZDataValue& value) const
{
    // The base class goes first so that the operation acts on its outcome.
    ZDataAdapter::TransformValue(value);
    m_processor->Apply(value);
}

ZDataResultCode ZQuickCalcAdapter::WritePoint(unsigned index, const ZDataValue& independent,
                                              const ZDataValue& dependent)
{
    return ZDataAdapter::WritePoint(index, independent, Unapplied(dependent));
}

ZDataResultCode ZQuickCalcAdapter::WritePointAtValue(const ZDataValue& independent, const ZDataValue& dependent)
{
    return ZDataAdapter::WritePointAtValue(independent, Unapplied(dependent));
}

ZDataResultCode ZQuickCalcAdapter::AppendPoint(const ZDataValue& independent, const ZDataValue& dependent)
{
    return ZDataAdapter::AppendPoint(independent, Unapplied(dependent));
}

ZDataResultCode ZQuickCalcAdapter::InsertPoint(unsigned index, const ZDataValue& independent,
                                               const ZDataValue& dependent)
{
    return ZDataAdapter::InsertPoint(index, independent, Unapplied(dependent));
}

ZDataResultCode ZQuickCalcAdapter::SetPoint(unsigned index, const ZDataValue& independent,
                                            const ZDataValue& dependent)
{
    return ZDataAdapter::SetPoint(index, independent, Unapplied(dependent));
}

ZDataResultCode ZQuickCalcAdapter::AppendPoints(const QVector<ZDataValue>& independent,
                                                const QVector<ZDataValue>& dependent)
{
    // Unapplied keeps the length and order, so the two vectors stay paired as the caller gave
    // them.
    return ZDataAdapter::AppendPoints(independent, Unapplied(dependent));
}

ZDataResultCode ZQuickCalcAdapter::InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                                const QVector<ZDataValue>& dependent)
{
    return ZDataAdapter::InsertPoints(index, independent, Unapplied(dependent));
}

ZDataResultCode ZQuickCalcAdapter::SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                                             const QVector<ZDataValue>& dependent)
{
    return ZDataAdapter::SetPoints(start, independent, Unapplied(dependent));
}

ZDataResultCode ZQuickCalcAdapter::SetDependentValues(unsigned start, const QVector<ZDataValue>& dependent)
{
    return ZDataAdapter::SetDependentValues(start, Unapplied(dependent));
}
