/*
 * Joins ZDataBundleFace and the interface IDataBundlenD in one class, so many members merely
 * forward a call to ZDataBundle or to m_edits. Grouped row changes pass through m_edits, while
 * cell edits go to the input itself. The selection hooks run outwards and raise this bundle's own
 * events. Two private member-pointer types let exclusion and inclusion share one loop, and the two
 * selection deletions another.
 */
#pragma once

#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/bundles/recovery/ZBundleEditUndo.h"
#include "data/bundles/base/ZDataBundleFace.h"

namespace ZData {
// The handlers below take these by reference, so a declaration is enough here; code that looks
// inside the arguments needs their full definition.
class ZSelectionEventArgs;
class ZSelectionUpdatedEventArgs;
}  // namespace ZData

// The bundle kind whose inputs come and go while it lives, all aligned on one
// row axis; it edits, excludes and deletes rows of single inputs with undo
// groups. It starts without inputs and with scoped selections.
class ZDataBundlenD : public ZDataBundleFace, public ZData::IDataBundlenD {
public:
    explicit ZDataBundlenD(ZData::IDataBundleOwner* owner);
    ~ZDataBundlenD() override;

    // The bases declare this function both with and without const, so both overloads are
    // overridden and must return the same number.
    int GetBundleKind() const override { return 2; }
    int GetBundleKind() override { return 2; }

    // The only kind whose list of inputs changes.
    void BeginUpdate() override { ZDataBundle::BeginUpdate(); }
    // The ZDataBundle qualifier in these forwarders is essential: without it the name would
    // resolve to the override itself and recurse without end.
    void EndUpdate(bool quiet) override { ZDataBundle::EndUpdate(quiet); }
    int AddInput(const ZDataToken& token) override { return ZDataBundle::AddInput(token); }
    void RemoveInput(int i) override { ZDataBundle::RemoveInput(i); }

    using ZDataBundleFace::GetInputSampleCount;
    unsigned GetMaxSampleCount(bool committed) override;
    // Declaring this overload would hide those of the same name in the base; the using declaration
    // above keeps them callable.
    unsigned GetInputSampleCount(unsigned i) override;
    int GetInputLastValueText(unsigned i, QString& text) override;
    int GetInputLastValue(unsigned i, ZDataValue& value) override;
    int SetInputStringAtIndex(unsigned i, unsigned row, const ZDataValue& independent, const QString& text) override;
    int SetInputDataAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                            const ZDataValue& dependent) override;
    int InsertInputStringAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                                 const QString& text) override;
    int InsertInputDataAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                               const ZDataValue& dependent) override;
    int ClearInputDataRange(unsigned i, unsigned first, unsigned last) override;
    int DeleteInputDataRange(unsigned i, unsigned first, unsigned last) override;
    int DeleteRanges(const QList<ZBundleIndexRange>& ranges) override;
    // Gives the same answer as IsInputCollecting, to which it forwards.
    bool IsInputLive(unsigned i) override;
    bool IsInputKeepSampled(unsigned i) override;
    bool IsInputLiveForToken(unsigned i, const ZDataToken& token) override;
    int GetInputLatestValueText(unsigned i, QString& text) override;
    int GetInputLatestValue(unsigned i, ZDataValue& value) override;
    int ExcludeRanges(const QList<ZBundleIndexRange>& ranges) override;
    int IncludeRanges(const QList<ZBundleIndexRange>& ranges) override;
    int IncludeInputsData(const QList<int>& inputs) override;
    int IncludeAllData() override { return m_edits.IncludeAllInputs(); }
    bool IsInputRangeExcluded(int i, int first, int last) override;
    bool IsInputRangeIncluded(int i, int first, int last) override;
    // Undoing an exclusion and undoing an inclusion are the same call, because both kinds of edit
    // are pushed with PushExclusionGroup. The caller cannot choose by kind which group is undone.
    int UndoExclude() override { return UndoLastExclusion(); }
    int UndoInclude() override { return UndoLastExclusion(); }
    int DeleteExcludedData(const QList<int>& inputs) override;
    int UndoDelete() override { return UndoLastDeletion(); }
    void ApplyInputSelection(int i, ZSelection& selection) override { ApplySelectionCopy(i, selection); }
    int ExcludeSelectedData(const QList<int>& inputs) override;
    int DeleteSelectedData(const QList<int>& inputs) override;
    int DeleteExcludedSelectedData(const QList<int>& inputs) override;
    // The bundle becomes the selection's owner first.
    void UpdateSelection(int i, ZSelection& selection, int updateKind) override;
    bool IsInputCollecting(unsigned i) override;
    bool IsInputTimedFill(unsigned i) override;
    bool IsInputDataSetGrowing(int i) override { return ZDataBundle::IsInputDataSetGrowing(i); }

protected:
    // Each passes the task on once for every input on the selection's data.
    void HandleSelectionAdded(ZData::ZSelectionEventArgs& args) override;
    void HandleSelectionUpdated(ZData::ZSelectionUpdatedEventArgs& args) override;
    void HandleSelectionActivated(ZData::ZSelectionEventArgs& args) override;
    void HandleSelectionDeactivated(ZData::ZSelectionEventArgs& args) override;
    void HandleSelectionRemoved(ZData::ZSelectionEventArgs& args) override;


private:
    using RangeEdit = int (ZBundleEditUndo::*)(int input, int first, int last, QList<ZBundleEditRecord>& records);

    // Applies the given edit to each range and pushes the records as one group; ExcludeRanges and
    // IncludeRanges differ only in the pointer they pass.
    int EditRanges(const QList<ZBundleIndexRange>& ranges, RangeEdit edit);
    bool IsCollectingNow() const;
    // Defined in the source file that holds the handlers, which is enough because it is private
    // and called only there. It is a template because updates carry another argument type than the
    // other four tasks.
    template <class Args>
    void PassOnTask(ZEvent<ZData::IDataBundle&, Args&>& event, Args& args);
    using RangeCollector = void (ZDataBundle::*)(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges,
                                                 bool internalOnly) const;
    // Gathers ranges from the valid inputs with the given collector, then deletes them in one
    // call.
    int DeleteCollected(const QList<int>& inputs, RangeCollector collect);

    // Built with a reference to this bundle. As a member it is destroyed after the destructor body
    // and before the bases, so it never outlives the bundle it refers to.
    ZBundleEditUndo m_edits;
};
