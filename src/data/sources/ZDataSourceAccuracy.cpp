/*
 * Keeps a column's accuracy settings in one struct, m_accuracy, and announces changes to them.
 * Setters change the struct and, if their comparison finds a difference, call
 * NotifyAccuracyChanged, which raises the error-changed event unless the column is an experimental
 * constant. Minimum and maximum each have a slot for type 1, a slot for type 2 and a current
 * value, which StoreAccuracy writes together.
 */
#include "data/sources/ZDataSource.h"

#include "data/values/DataSourceTypes.h"

namespace {

// Accuracy references count as changed only in what names the column.
bool IsSameReference(const ZDataToken& a, const ZDataToken& b)
{
    return a.GetEUID() == b.GetEUID() && a.GetDataSetID() == b.GetDataSetID() && a.GetUnitType() == b.GetUnitType();
}

}  // namespace

bool ZDataSource::AccuracySettings::IsSameAs(const AccuracySettings& other) const
{
    // Doubles are compared exactly, with no tolerance. A field added to AccuracySettings has to be
    // added here too, or CopyAccuracySettings copies a change in it without raising the event.
    return defaultAccuracy == other.defaultAccuracy && currentMinAccuracy == other.currentMinAccuracy &&
           currentMaxAccuracy == other.currentMaxAccuracy && minAccuracyType2 == other.minAccuracyType2 &&
           maxAccuracyType2 == other.maxAccuracyType2 && minAccuracyType1 == other.minAccuracyType1 &&
           maxAccuracyType1 == other.maxAccuracyType1 && accuracyType == other.accuracyType &&
           defaultMinimumDisplayValue == other.defaultMinimumDisplayValue &&
           defaultMaximumDisplayValue == other.defaultMaximumDisplayValue &&
           IsSameReference(minAccuracyReference, other.minAccuracyReference) &&
           IsSameReference(maxAccuracyReference, other.maxAccuracyReference);
}

void ZDataSource::SetDefaultAccuracy(double accuracy)
{
    if (accuracy == m_accuracy.defaultAccuracy)
        return;
    m_accuracy.defaultAccuracy = accuracy;
    NotifyAccuracyChanged();
}

void ZDataSource::ResetAccuracyDefaults()
{
    // Starts from a default-constructed struct and carries over just the two current values, so
    // the type, the typed slots, the references and the display range all go back to their
    // defaults. NotifyAccuracyChanged is not called here.
    AccuracySettings defaults;
    defaults.currentMinAccuracy = m_accuracy.currentMinAccuracy;
    defaults.currentMaxAccuracy = m_accuracy.currentMaxAccuracy;
    m_accuracy = defaults;
    m_numberFormatter.ResetDigitsToDefaults();
}

void ZDataSource::SetAccuracyType(int type)
{
    if (type == m_accuracy.accuracyType)
        return;
    m_accuracy.accuracyType = type;
    NotifyAccuracyChanged();
}

bool ZDataSource::StoreAccuracy(double accuracy, int type, double& type1, double& type2, double& current)
{
    double old = 0.0;
    if (type == 1) {
        old = type1;
        type1 = accuracy;
    } else if (type == 2) {
        old = type2;
        type2 = accuracy;
    }
    current = accuracy;
    return accuracy != old;
}

double ZDataSource::GetMinAccuracy(int type) const
{
    switch (type) {
    // Type 0 reads the default accuracy; GetMaxAccuracy has no such case and answers type 0 with
    // the current maximum.
    case 0:
        return m_accuracy.defaultAccuracy;
    case 1:
        return m_accuracy.minAccuracyType1;
    case 2:
        return m_accuracy.minAccuracyType2;
    default:
        return m_accuracy.currentMinAccuracy;
    }
}

void ZDataSource::SetMinAccuracy(double accuracy, int type)
{
    if (StoreAccuracy(accuracy, type, m_accuracy.minAccuracyType1, m_accuracy.minAccuracyType2,
                      m_accuracy.currentMinAccuracy))
        NotifyAccuracyChanged();
}

double ZDataSource::GetMaxAccuracy(int type) const
{
    switch (type) {
    case 1:
        return m_accuracy.maxAccuracyType1;
    case 2:
        return m_accuracy.maxAccuracyType2;
    default:
        return m_accuracy.currentMaxAccuracy;
    }
}

void ZDataSource::SetMaxAccuracy(double accuracy, int type)
{
    if (StoreAccuracy(accuracy, type, m_accuracy.maxAccuracyType1, m_accuracy.maxAccuracyType2,
                      m_accuracy.currentMaxAccuracy))
        NotifyAccuracyChanged();
}

void ZDataSource::SetMinAccuracyReference(const ZDataToken& reference)
{
    SetAccuracyReference(m_accuracy.minAccuracyReference, reference);
}

void ZDataSource::SetMaxAccuracyReference(const ZDataToken& reference)
{
    SetAccuracyReference(m_accuracy.maxAccuracyReference, reference);
}

void ZDataSource::SetAccuracyReference(ZDataToken& stored, const ZDataToken& reference)
{
    // Compared before the assignment, which would otherwise make both sides equal. The token is
    // stored even when nothing counts as changed, so the parts IsSameReference leaves out are
    // still updated.
    const bool changed = !IsSameReference(stored, reference);
    stored = reference;
    if (changed)
        NotifyAccuracyChanged();
}

void ZDataSource::NotifyAccuracyChanged()
{
    if (GetDataSourceType() == ZDataSourceType::ExperimentalConstant)
        return;
    ZData::ZErrorChangedEventArgs args;
    RaiseErrorChanged(args);
}

void ZDataSource::CopyAccuracySettings(const ZDataSource& from)
{
    // One comparison of the whole struct gives at most one event per copy, however many settings
    // differ.
    const bool differed = !m_accuracy.IsSameAs(from.m_accuracy);
    m_accuracy = from.m_accuracy;
    if (differed)
        NotifyAccuracyChanged();
}
