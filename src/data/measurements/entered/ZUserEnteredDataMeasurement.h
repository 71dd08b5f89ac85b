#pragma once

#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/ZDataMeasurementFace.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

class ZDataSet;

namespace ZData {
class ZDataChangedEventArgs;
}

// The keyed-in column: values the user types into a table, stored as typed
// text or as numbers. Its data sets are either free ones numbered 1, 2, 3 ...
// (data group 2) or follow the runs of the experiment, one per run keyed by
// the run's id (data group 1). Data sets of runs that only this column made
// are handed out under alias ids, stable handles that survive the data set
// being replaced; every id-taking look-up accepts them.
//
// Declared data type 3 (automatic) makes the column decide from its values
// whether it holds numbers or text, announce the change (ZDataTypeChanged)
// and, while it holds numbers, let its fixed decimals follow the typed
// values; see ZUserEnteredDataDetection.cpp. Used on the data-engine thread.
class ZUserEnteredDataMeasurement : public ZDataMeasurementFace<ZDataMeasurement>,
                                    public ZData::IUserEnteredDataMeasurement {
public:
    // Data types.
    static constexpr int NumberType = 1;
    static constexpr int TextType = 2;
    static constexpr int AutomaticType = 3;
    // Value-storage kinds of the dependent values.
    static constexpr int NumberStorage = 1;
    static constexpr int TextStorage = -1;
    // Data groups: runs, free data sets.
    static constexpr int FreeGroupType = 2;

    // Picks the constructor that takes a storage kind.
    struct ByStorageKind {};
    // A new column of a storage kind; the declared type follows the kind
    // (3 for any kind but 1 and -1).
    ZUserEnteredDataMeasurement(ByStorageKind, const QUuid& euid, int storageKind, int independentType,
                                bool tracksRuns);
    // A new text-stored column of a declared type.
    ZUserEnteredDataMeasurement(const QUuid& euid, int declaredType, int independentType,
                                int naturalIndependentType, bool tracksRuns);
    ZUserEnteredDataMeasurement(const QUuid& euid, int declaredType, int independentType, bool tracksRuns);
    // For loading: LoadFromXml sets the rest.
    ZUserEnteredDataMeasurement();
    ~ZUserEnteredDataMeasurement() override;

    // ---- ZData::IDataSource ----
    int GetDataSourceType() const override;
    int GetSourceKind() const override { return 1; }
    // The evaluated type: the declared one unless automatic; then 2 while a
    // text value is known, 1 while there is any value, else the last one.
    int GetValueType() const override;
    bool IsUserEditable() const override { return true; }
    bool AllowsCustomUnits() const override { return true; }
    bool CanChangeGenericType(int, int, bool) const override { return true; }
    bool CanChangeBaseUnit() const override { return true; }
    bool IsValid() const override { return true; }
    bool QueryErrorState(bool&) const override { return false; }
    int GetIndependentVariableTypes() const override;
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return m_creationFollowsRuns; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override;
    void ResetAccuracyDefaults() override {}
    // A formatter chosen from outside ends the automatic decimals.
    int SetNumberFormatter(const ZNumberFormatter& formatter) override;
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

    // ---- ZData::IDataMeasurement ----
    // Free data sets may be renamed; those of runs carry the run's name.
    bool PermitsDataSetRenaming() const override { return true; }
    int GetNaturalIndependentVariableType(int) const override { return m_storageKind; }
    int GetIndependentVariableType() const override { return m_independentType; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return m_naturalIndependentType; }
    int GetIndependentVariable(QUuid&) const override { return m_naturalIndependentType; }
    // The look-ups by id take alias ids too.
    ZData::IDataRead* GetDataRead(const QUuid& dataSetId) override;
    ZData::IDataEdit* GetDataEdit(const QUuid& dataSetId) override;
    ZData::IDataInfo* GetDataSet(const QUuid& dataSetId) override;
    ZDataAdapter* CreateDataSetAdapter(const QUuid& dataSetId) override;
    ZDataSet* GetDeletedDataSet(const QUuid& dataSetId) override;
    ZDataSet* GetDataSetByID(const QUuid& dataSetId) const override;

    // ---- ZData::IUserEnteredDataMeasurement ----
    void CreateDataSetForNumber(QUuid& dataSetId, const QString& name, unsigned dataGroupNumber) override;
    ZData::IDataInfo* CreateNextDataSet(QUuid& dataSetId, const QString& name) override;
    void DeleteUserDataSet(const QUuid& dataSetOrAliasId, bool keepForUndelete) override;
    void UndeleteUserDataSet(const QUuid& dataSetOrAliasId) override;
    void SetDataType(int type) override;
    // Switching on makes the data sets of the runs the column lacks.
    void SetDataSetsTrackRuns(bool track) override;
    void SetDataSetCreationFollowsRuns(bool follows) override { m_creationFollowsRuns = follows; }
    void SetDataSetDeletionFollowsRuns(bool follows) override { m_deletionFollowsRuns = follows; }
    void SetNewDataSetCopiesPriorDataSet(bool copies) override { m_copiesPriorDataSet = copies; }
    bool GetDataSetCreationFollowsRuns() const override { return m_creationFollowsRuns; }
    bool GetDataSetDeletionFollowsRuns() const override { return m_deletionFollowsRuns; }
    bool GetNewDataSetCopiesPriorDataSet() const override { return m_copiesPriorDataSet; }

    // ---- Collection and undo, driven by the repository ----
    // A run-following column joins the run: its data set is found or made.
    // An older data set of the same group that the new one replaces is kept
    // for undelete.
    void SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                           double startValue, bool startFlag, double endLimit, bool collecting) override;
    void BeginRecordingUnbound(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state) override;
    void StopRecordingAt(double endLimit) override;
    // Reason 1 and 2 (the user's own deletion, the run's) never make a
    // replacement for an alias.
    void DeleteDataSetForReason(const QUuid& dataSetId, bool keepForUndelete, int reason);
    void DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete) override;
    void UndeleteDataSet(const QUuid& dataSetId) override;

    // ---- After loading ----
    // Registers a run for every data set whose id no run carries.
    void EnsureRunsForDataSets();
    // Alias records for the data sets of runs that no sensor column holds.
    void BuildAliases(const QVector<int>& sensorRunNumbers);
    // The name of runs that the user-entered columns register, "%1" the
    // number; shared by every column.
    static void SetRunNameTemplate(const QString& text);
    static QString GetRunNameTemplate();

    // The data set behind an alias id; the null id when no live record has it.
    QUuid ResolveAlias(const QUuid& aliasId) const;
    int GetDeclaredType() const { return m_declaredType; }
    int GetStorageKind() const { return m_storageKind; }
    bool IsAutoDetectingNumberFormat() const { return m_autoDetectNumberFormat; }

protected:
    void SetStorageKind(int kind) { m_storageKind = kind; }
    void SetAutoDetectNumberFormat(bool detect) { m_autoDetectNumberFormat = detect; }

private:
    struct AliasRecord {
        QUuid aliasID;
        QUuid dataSetID;
        QString name;
        bool deleted = false;
    };

    // Shared by the constructors of new columns.
    void InitializeNew(bool tracksRuns);
    // An alias resolved to its data set, else the id itself.
    QUuid Target(const QUuid& id) const;
    // Every data set of the column is made here; the id comes back filled in.
    ZDataSet* MakeDataSet(int dataGroupType, int dataGroupNumber, const QString& name, const QUuid& copySourceId,
                          QUuid& dataSetId);
    ZDataSet* MakeDataSetWithAlias(int dataGroupType, int dataGroupNumber, const QString& name,
                                   const QUuid& copySourceId, QUuid& dataSetId);
    // A run id for the number: the parameter store's, else a new run
    // registered with the repository.
    QUuid RunIdForNumber(int runNumber, const QString& name) const;
    void MakeMissingRunDataSets();
    int IndexOfLiveAlias(const QUuid& dataSetId) const;

    // ---- Type and decimals detection ----
    // The separator typed numbers are read with and saved under.
    static QString CurrentDecimalSeparator();
    void HookDataSet(ZDataSet& dataSet, bool hook);
    void HookDataSets(bool hook);
    void OnDataSetDataChanged(ZDataSet& dataSet, ZData::ZDataChangedEventArgs& args);
    // The first index of [first, last] whose text is no number; -1 when all
    // are. mostDecimals grows to the digits after the separator.
    int FindFirstTextValue(const ZDataSet& dataSet, int first, int last, int& mostDecimals) const;
    // The same, trying ".", "," and U+066B while the separator is unknown;
    // the first that reads a text containing it becomes the separator.
    int FindFirstTextValueAnySeparator(const ZDataSet& dataSet, int first, int last, int& mostDecimals,
                                       QString& separator) const;
    int FindTextInOtherDataSets(const QUuid& excludedId, QUuid& foundId, bool& anyScanned, int& mostDecimals) const;
    // When the holder's text may be gone: finds another text value or turns
    // the column into numbers.
    void RefindTextHolder(ZDataSet& dataSet, int first, int last, int kind, int& mostDecimals);
    void FollowDecimals(int mostDecimals, bool mayHaveDropped);
    void RaiseDataTypeChanged(int oldType, int newType);
    void ApplyFixedDecimals(int decimals, bool announce);
    // The load-time scan: text detection, separator conversion, decimals.
    void ScanLoadedContent(bool savedAsNumbers, const QString& savedSeparator);
    static void ConvertSeparator(ZDataSet& dataSet, const QString& from, const QString& to, int& mostDecimals);

    int m_storageKind = TextStorage;
    int m_declaredType = 0;
    int m_evaluatedType = 0;
    int m_independentType = 2;
    int m_naturalIndependentType = 2;
    int m_nextDataSetNumber = 1;
    bool m_creationFollowsRuns = false;
    bool m_deletionFollowsRuns = false;
    bool m_copiesPriorDataSet = false;
    bool m_autoDetectNumberFormat = true;
    QUuid m_textHolderID;
    int m_textHolderIndex = -1;
    QList<AliasRecord> m_aliases;
};
