// The formula-row methods of the data-engine handler: committing, listing,
// removing and setting up the calculator's rows.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "data/calculator/expressions/ExpressionSettings.h"
#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/expressions/ICalculationTransactionInfo.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/parser/ICalculationParser.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ICalculationScopeContainer.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/ExpressionAnalysis.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"

#include <QtCore/QStringList>

#include <memory>

namespace {

using ZCalcParserLib::ICalculationExpressionAccess;
using ZCalcParserLib::ICalculationScopeContainer;
using ZCalcParserLib::ICalculationTransactionInfo;

// ScopeOf picks one of these two from a request's sandbox flag; methods without that flag, such as
// SetCalculationUnit, work on the main scope.
constexpr int kMainScope = 1;
constexpr int kSandboxScope = 5;
constexpr int kOriginIndex = -10000;
constexpr int kUncheckedValidity = 3;
constexpr int kValidValidity = 1;
constexpr int kColumnResultKindA = 2;
constexpr int kColumnResultKindB = 5;
// Sent as unitType when a row has no data source, so that the key is present either way.
constexpr int kNoColumnUnit = 0x8000;
constexpr int kPlainTransaction = 1;
constexpr int kPlainParse = 0;
constexpr int kCustomUnitReason = 0;
// Padding a scope up to a page index allocates a row per index: one request
// may reach at most this far past the scope's end.
constexpr int kMaximumRowsPastEnd = 10000;

int ScopeOf(bool sandbox)
{
    return sandbox ? kSandboxScope : kMainScope;
}

// Takes a plain int because the kind comes from two places, GetKind of a stored row and the kind
// of a fresh parse, and the two answers are compared when a text replaces a row.
bool IsColumnResultKind(int kind)
{
    return kind == kColumnResultKindA || kind == kColumnResultKindB;
}

// Null without a calculator, so callers test the result before they use it.
ICalculationScopeContainer* Scope(int scope)
{
    ZCalcManager* calculator = ZCalcManager::Instance();
    return calculator != nullptr ? calculator->GetScopeContainer(scope) : nullptr;
}

// Drops the invisible left-to-right and right-to-left marks, so that the parser does not meet them
// inside a name or formula. The argument is a copy; the caller's string stays as it was.
QString WithoutDirectionMarks(QString text)
{
    text.remove(QChar(0x200E));
    text.remove(QChar(0x200F));
    return text;
}

struct TransactionDeleter {
    void operator()(ICalculationTransactionInfo* info) const { delete info; }
};
using Transaction = std::unique_ptr<ICalculationTransactionInfo, TransactionDeleter>;

// The transaction gathers what a store or removal does to other rows: replaced EUIDs and whether
// dependents changed. It can be null, so callers test it before they read it.
Transaction NewTransaction(ZCalcManager& calculator)
{
    Transaction info(calculator.CreateTransactionInfo(kPlainTransaction));
    if (info != nullptr)
        info->SetRenameReferences(1);
    return info;
}

// Counts the rows from start to end - 1 whose validity is 1. A negative start is taken as 0: start
// -2 and end 4 look at rows 0 to 3. Rows without an expression do not count.
int CountValidRows(const ICalculationScopeContainer& scope, int start, int end)
{
    int count = 0;
    for (int row = std::max(start, 0); row < end; ++row) {
        const ICalculationExpressionAccess* expression = scope.GetExpressionAccess(row);
        if (expression != nullptr && expression->GetValidity() == kValidValidity)
            ++count;
    }
    return count;
}

// Builds the page's description of one row. A row without an expression gets the same basic keys
// as a filled one, so the page can read them without testing; only nameErrorString is optional.
JsonObject CalculationInfo(ICalculationScopeContainer& scope, int row)
{
    ICalculationExpressionAccess* expression = scope.GetExpressionAccess(row);
    JsonObject info{{"calcIndex", row}, {"originIndex", kOriginIndex}};
    if (expression == nullptr) {
        info.insert({{"calcEquation", ""}, {"calcValidity", kUncheckedValidity}, {"calcIsMeasurement", false},
                     {"calcValue", 0.0}, {"calcReferenced", false}, {"calcPropertiesID", 0},
                     {"calcUsesDegrees", false}, {"unitType", kNoColumnUnit}, {"calcName", ""},
                     {"measurementEUID", HandlerParams::EuidText(QUuid())}, {"unitName", ""}});
        return info;
    }
    // An empty row can still have an expression object, so emptiness is asked of the scope and
    // overrides the object's own text and validity.
    const QString text = scope.IsRowEmpty(row) ? QString() : expression->GetText(0);
    const int validity = scope.IsRowEmpty(row) ? kUncheckedValidity : expression->GetValidity();
    const CalcSymbol* assigned = expression->GetTargetSymbol();
    QUuid euid = expression->GetTargetEUID();
    // For this symbol type the value of GetIndex is used as a row number in the main scope, and
    // that row's EUID replaces the one found above. When the lookup gives nothing, the row's own
    // EUID stays.
    if (assigned != nullptr && assigned->stype == FirstMeasurementSymbol) {
        ICalculationScopeContainer* main = Scope(kMainScope);
        const ICalculationExpressionAccess* origin =
            main != nullptr ? main->GetExpressionAccess(expression->GetIndex()) : nullptr;
        if (origin != nullptr)
            euid = origin->GetTargetEUID();
    }
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* column = repository != nullptr && !euid.isNull() ? repository->GetDataSource(euid) : nullptr;
    const ExpressionSettings* settings = expression->GetSettings();
    // Only a text with an equals sign reports a name: "v=d/t" gives the target name, "3+4" an
    // empty string.
    const QString name = text.contains(QLatin1Char('=')) ? expression->GetTargetName(false) : QString();
    info.insert({
        {"calcEquation", HandlerParams::Utf8(text)},
        {"calcValidity", validity},
        {"calcIsMeasurement", IsColumnResultKind(expression->GetKind())},
        {"calcValue", expression->GetConstantValue()},
        {"calcReferenced", column != nullptr && column->GetUseCount() > 0},
        {"calcPropertiesID", expression->GetIndex()},
        {"calcUsesDegrees", settings != nullptr && settings->UsesDeg},
        {"unitType", column != nullptr ? column->GetDefaultUnit() : kNoColumnUnit},
        {"calcName", HandlerParams::Utf8(name)},
        {"measurementEUID", HandlerParams::EuidText(euid)},
        {"unitName", column != nullptr ? HandlerParams::Utf8(column->GetUnitName()) : std::string()},
    });
    // The validity decides which text explains the error: 2 and 20 send the target name, if there
    // is a target symbol, while 6 and 32 send the analysis text. For other values the key is left
    // out.
    if (validity == 2 || validity == 20) {
        if (assigned != nullptr)
            info["nameErrorString"] = HandlerParams::Utf8(expression->GetTargetName(false));
    } else if (validity == 6 || validity == 32) {
        info["nameErrorString"] = HandlerParams::Utf8(expression->GetAnalysisText());
    }
    return info;
}

// The rows of the scope from start, after making sure the scope ends with
// an empty row the page can type into.
JsonArray CalculationList(int scopeId, int start)
{
    JsonArray list;
    ICalculationScopeContainer* scope = Scope(scopeId);
    if (scope == nullptr)
        return list;
    // The insertion comes before the loop, whose bound is read afterwards, so a row added here is
    // listed too. Listing is therefore not a pure read: EnumCalculations can lengthen the scope.
    if (scope->GetRowCount() == 0)
        scope->InsertRow(-1);
    else
        scope->InsertRow(scope->GetRowCount());
    for (int row = std::max(start, 0); row < scope->GetRowCount(); ++row)
        list.emplace_back(CalculationInfo(*scope, row));
    return list;
}

void SetEuidList(JsonObject& out, const char* key, const QList<QUuid>& euids)
{
    JsonArray texts;
    for (const QUuid& euid : euids)
        texts.emplace_back(HandlerParams::EuidText(euid));
    out[key] = std::move(texts);
}

// Callers fill this by position, so the order of the fields matters: three flags stand side by
// side, and swapping two of them would still compile.
struct CommitRequest {
    int index = 0;
    bool degrees = false;
    bool requiresColumn = false;
    bool sandbox = false;
    QString text;
    int start = 0;
};

// The EUID stays null when no row was stored, which AppendCalculation relies on before it sets a
// unit. Without hasReply the request's result is left untouched.
struct CommitOutcome {
    QUuid euid;
    bool hasReply = false;
    JsonValue reply;
};

// Parses each undefined name as an empty definition in front of the
// committed row; answers whether any was inserted and moves index down.
bool InsertUndefinedSymbolRows(ZCalcManager& calculator, int scopeId, bool degrees, int& index)
{
    ZCalcParserLib::ICalculationParser* parser = calculator.GetCalculationParser();
    ZCalcParser* configuration = calculator.GetParser();
    ICalculationScopeContainer* scope = calculator.GetScopeContainer(scopeId);
    ICalculationExpressionAccess* committed = scope != nullptr ? scope->GetExpressionAccess(index) : nullptr;
    QStringList names;
    // The names belong to the parser's last parse, that of the committed text, so they must be
    // fetched before the loop below resets the parser for the first definition.
    if (index < 0 || parser == nullptr || committed == nullptr || !parser->ListUndefinedNames(names, scopeId))
        return false;
    // The parse ran before the row was stored, so the name the row assigns
    // is listed too; a definition row for it would duplicate the row.
    names.removeAll(committed->GetTargetName(false));
    if (names.isEmpty())
        return false;
    Transaction info = NewTransaction(calculator);
    bool inserted = false;
    for (const QString& name : names) {
        parser->Reset();
        if (configuration != nullptr)
            configuration->SetFlagA(degrees);
        inserted = parser->Parse(WithoutDirectionMarks(name + QLatin1Char('=')), kPlainParse) != 0;
        // Each insertion pushes the committed row down by one. With "y=a*b" in row 2 and both
        // names undefined, "a=" goes into row 2 and "b=" into row 3, and index ends at 4, where
        // the committed row now is.
        if (parser->InsertExpressionRow(scopeId, index, false, QUuid(), info.get()) >= 0) {
            ++index;
            inserted = true;
        }
    }
    return inserted;
}

// Commits the text to the row and chooses the reply; every row it inserts
// for the text takes the next properties id of the handler's counter.
CommitOutcome CommitCalculationText(int& propertiesCounter, const CommitRequest& request)
{
    CommitOutcome outcome;
    ZCalcManager* calculator = ZCalcManager::Instance();
    ZCalcParserLib::ICalculationParser* parser = calculator != nullptr ? calculator->GetCalculationParser() : nullptr;
    if (parser == nullptr)
        return outcome;
    const int scopeId = ScopeOf(request.sandbox);
    const QString text = WithoutDirectionMarks(request.text);
    parser->Reset();
    if (ZCalcParser* configuration = calculator->GetParser())
        configuration->SetFlagA(request.degrees);
    // The result stays in the parser: InsertExpressionRow and StoreExpression are given no text,
    // so this parse must come before them. Its kind and code also decide below whether the row may
    // be replaced.
    parser->Parse(text, kPlainParse);
    ICalculationScopeContainer* scope = calculator->GetScopeContainer(scopeId);
    // A missing scope is answered with an empty object, whereas a missing parser or an index out
    // of bounds gives no reply.
    if (scope == nullptr) {
        outcome.hasReply = true;
        outcome.reply = JsonObject();
        return outcome;
    }
    int count = scope->GetRowCount();
    // The negative test comes first, so the subtraction cannot overflow. With 5 rows, index 10005
    // is still accepted and 10006 is refused.
    if (request.index < 0 || request.index - count > kMaximumRowsPastEnd)
        return outcome;
    const int count1 = CountValidRows(*scope, request.start, count);
    Transaction info = NewTransaction(*calculator);
    int index = request.index;
    int propertiesId = 0;
    bool rejected = false;
    QString oldName;
    QUuid oldEuid;
    const ExpressionAnalysis parsed = parser->GetExpressionAnalysis();
    if (index >= count) {
        // Ids given here are negative and count downwards: a counter of 0 becomes 1 and gives id
        // -1, the next row gets -2. The counter moves even if the insertion then fails, so ids may
        // have gaps.
        propertiesId = -++propertiesCounter;
        // Fills the gap up to the wanted index. With 3 rows and index 5, three rows are inserted,
        // for positions 3, 4 and 5, and count is then read again so that the padding is not taken
        // for a row appended by the store.
        for (int position = count; position <= index; ++position)
            scope->InsertRow(position - 1);
        count = scope->GetRowCount();
        index = parser->InsertExpressionRow(scopeId, index, false, QUuid(), info.get());
    } else if (scope->IsRowEmpty(index)) {
        // With requiresColumn set, an empty row takes only a text that parses to one of the two
        // column kinds. AppendCalculation passes false, so this test does not stop its texts.
        if (request.requiresColumn && !IsColumnResultKind(int(parsed.kind))) {
            rejected = true;
        } else {
            propertiesId = -++propertiesCounter;
            index = parser->InsertExpressionRow(scopeId, index, false, QUuid(), info.get());
        }
    } else {
        ICalculationExpressionAccess* row = scope->GetExpressionAccess(index);
        ZData::IRepository* repository = ZData::IRepository::Instance();
        const QUuid rowEuid = row != nullptr ? row->GetTargetEUID() : QUuid();
        const ZData::IDataSource* rowSource =
            repository != nullptr && !rowEuid.isNull() ? repository->GetDataSource(rowEuid) : nullptr;
        // A row of kind 0 counts as a column too if its data source has a type from 1000 to 1017.
        // A row of kind 0 with a source of type 1005 is thus protected below just like a row of
        // kind 2.
        const bool oldIsColumn =
            row != nullptr && (IsColumnResultKind(row->GetKind()) ||
                               (row->GetKind() == 0 && rowSource != nullptr &&
                                rowSource->GetDataSourceType() >= 1000 && rowSource->GetDataSourceType() <= 1017));
        const bool newIsColumn = IsColumnResultKind(int(parsed.kind));
        const bool forced = parsed.code == kUncheckedValidity || parsed.code >= 5;
        oldName = row != nullptr ? row->GetTargetName(false) : QString();
        oldEuid = rowEuid;
        propertiesId = row != nullptr ? row->GetIndex() : 0;
        // The one case refused is a column row that would turn into something else, unless the
        // parse code is 3 or at least 5. Replacing a column by a column, or a plain row by either,
        // is stored. The row keeps its properties id, unlike a newly filled one.
        if (forced || oldIsColumn == newIsColumn || newIsColumn)
            index = parser->StoreExpression(scopeId, index, true, QUuid(), info.get());
        else
            rejected = true;
    }
    if (!rejected && index >= 0) {
        if (ICalculationExpressionAccess* row = scope->GetExpressionAccess(index)) {
            row->SetIndex(propertiesId);
            outcome.euid = row->GetTargetEUID();
        }
    }
    // The findings are copied out before the transaction is released; the definitions inserted
    // next use a transaction of their own.
    QList<QUuid> morphed;
    bool otherRowsChanged = false;
    if (info != nullptr) {
        for (int j = 0; j < info->GetReplacementCount(); ++j)
            morphed.append(info->GetReplacedEuid(j));
        otherRowsChanged = info->GetDependentsChanged();
        info.reset();
    }
    // A rejected text was never stored, on an empty row or over a formula:
    // definitions for its names would be rows nobody asked for.
    const bool autoInserted =
        !rejected && InsertUndefinedSymbolRows(*calculator, scopeId, request.degrees, index);
    bool nameChanged = false;
    // Looked up again, since inserted definitions may have moved the row and index with it.
    const ICalculationExpressionAccess* committed = index >= 0 ? scope->GetExpressionAccess(index) : nullptr;
    if (!oldName.isEmpty() && committed != nullptr)
        nameChanged = const_cast<ICalculationExpressionAccess*>(committed)->GetTargetName(false) != oldName;
    // The old EUID is reported only when the row now has a different one; if the row kept its
    // column, the page must not be told that it was replaced.
    if (committed != nullptr && oldEuid == committed->GetTargetEUID())
        oldEuid = QUuid();
    const int count2 = CountValidRows(*scope, request.start, count);
    outcome.hasReply = true;
    // The whole list goes back when more than the committed row may have changed: dependents, a
    // new name, replaced EUIDs, inserted definitions, or fewer valid rows than before, say four
    // after five. Otherwise one row is enough.
    if (otherRowsChanged || nameChanged || autoInserted || !morphed.isEmpty() || count2 < count1) {
        JsonObject list{{"calcList", CalculationList(kMainScope, request.start)},
                        {"newCalcVarsInserted", true},
                        {"calcIndex", index}};
        if (!oldEuid.isNull())
            list["oldCalculationEUID"] = HandlerParams::EuidText(oldEuid);
        if (!morphed.isEmpty())
            SetEuidList(list, "oldMorphedCalcEUIDs", morphed);
        outcome.reply = std::move(list);
    } else if (index >= 0 && index < scope->GetRowCount()) {
        JsonObject row{{"calcInfo", CalculationInfo(*scope, index)},
                       {"rejectCalcMorph", rejected},
                       {"appendEmptyCalc", scope->GetRowCount() > count}};
        if (!oldEuid.isNull())
            row["oldCalculationEUID"] = HandlerParams::EuidText(oldEuid);
        outcome.reply = std::move(row);
    } else if (rejected && request.index < scope->GetRowCount()) {
        outcome.reply = JsonObject{{"calcInfo", CalculationInfo(*scope, request.index)},
                                   {"rejectCalcMorph", true},
                                   {"appendEmptyCalc", false}};
    } else {
        // Reached when the store gave no usable row and nothing else changed.
        outcome.hasReply = false;
    }
    return outcome;
}

}  // namespace

// All six parameters are required; if one is missing, the result stays unset and DoWork still
// sends the response. The counter is passed by reference, so properties ids go on from one request
// to the next.
void DataEngineHandler::ParseCalculation(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> index = HandlerParams::Integer(params, "calcIndex");
    const std::optional<bool> degrees = HandlerParams::Flag(params, "calcUsesDegrees");
    const std::optional<bool> requiresColumn = HandlerParams::Flag(params, "calcReqMeasurement");
    const std::optional<bool> sandbox = HandlerParams::Flag(params, "calcUsesSandbox");
    const std::optional<QString> text = HandlerParams::QText(params, "calcEquation");
    const std::optional<int> start = HandlerParams::Integer(params, "calcStartIndex");
    if (!index || !degrees || !requiresColumn || !sandbox || !text || !start)
        return;
    CommitOutcome outcome =
        CommitCalculationText(m_calculationPropertiesCounter, {*index, *degrees, *requiresColumn, *sandbox, *text, *start});
    if (outcome.hasReply)
        reply.result = std::move(outcome.reply);
}

void DataEngineHandler::AppendCalculation(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QString> text = HandlerParams::QText(params, "calcEquation");
    const std::optional<int> start = HandlerParams::Integer(params, "calcStartIndex");
    const std::optional<QString> unitName = HandlerParams::QText(params, "unitName");
    ZCalcManager* calculator = ZCalcManager::Instance();
    if (!text || !start || !unitName || calculator == nullptr)
        return;
    ICalculationScopeContainer* scope = calculator->GetScopeContainer(kMainScope);
    if (scope == nullptr) {
        reply.result = JsonObject();
        return;
    }
    // Makes sure there is a blank row to commit into; its index is asked for again below, after
    // the insertion.
    if (scope->FindFirstBlankRow() < 0)
        scope->InsertRow(-1);
    const ZCalcParser* configuration = calculator->GetParser();
    const bool degrees = configuration != nullptr && configuration->GetFlagA();
    CommitOutcome outcome =
        CommitCalculationText(m_calculationPropertiesCounter, {scope->FindFirstBlankRow(), degrees, false, false, *text, *start});
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The unit belongs to the column, not the formula, so it can be set only once the commit has
    // given the row an EUID.
    if (!outcome.euid.isNull() && repository != nullptr) {
        if (ZData::IDataSource* column = repository->GetDataSource(outcome.euid))
            column->SetCustomUnitString(*unitName, kCustomUnitReason);
    }
    if (outcome.hasReply)
        reply.result = std::move(outcome.reply);
}

void DataEngineHandler::RemoveCalculation(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> index = HandlerParams::Integer(params, "calcIndex");
    const std::optional<bool> sandbox = HandlerParams::Flag(params, "calcUsesSandbox");
    const std::optional<int> start = HandlerParams::Integer(params, "calcStartIndex");
    ZCalcManager* calculator = ZCalcManager::Instance();
    if (!index || !sandbox || !start || calculator == nullptr)
        return;
    const int scopeId = ScopeOf(*sandbox);
    ICalculationScopeContainer* scope = calculator->GetScopeContainer(scopeId);
    Transaction info = NewTransaction(*calculator);
    bool removed = false;
    QList<QUuid> referencers;
    QString removedName;
    if (scope != nullptr && *index >= 0 && *index < scope->GetRowCount()) {
        if (ICalculationExpressionAccess* row = scope->GetExpressionAccess(*index)) {
            ZCalculationSupport::ICalculationExpression* owner = row->AsCalculationExpression();
            // The users and the name must be collected before RemoveExpression, because the row
            // that provides them is gone afterwards.
            if (IsColumnResultKind(row->GetKind()) && owner != nullptr) {
                owner->CollectUsesOfTarget(referencers);
                removedName = row->GetTargetName(false);
            }
            removed = scope->RemoveExpression(*index, false, info.get());
        }
    }
    const bool othersChanged = info != nullptr && info->GetDependentsChanged();
    // A main-scope request is answered with the list even if the index was out of range and
    // nothing was removed. A sandbox request gets the list only when dependents changed, otherwise
    // just the removed flag.
    if (othersChanged || scopeId == kMainScope) {
        JsonObject list{{"calcList", CalculationList(scopeId, *start)}};
        if (!referencers.isEmpty()) {
            SetEuidList(list, "calcReferencers", referencers);
            list["calcName"] = HandlerParams::Utf8(removedName);
        }
        reply.result = std::move(list);
    } else {
        reply.result = JsonObject{{"removed", removed}};
    }
}

// The result is true only if the row has a column to carry the unit; a bad index, an absent scope
// or a row without a column gives false.
void DataEngineHandler::SetCalculationUnit(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> index = HandlerParams::Integer(params, "calcIndex");
    const std::optional<QString> unitName = HandlerParams::QText(params, "unitName");
    if (!index || !unitName)
        return;
    ICalculationScopeContainer* scope = Scope(kMainScope);
    ICalculationExpressionAccess* row =
        scope != nullptr && *index >= 0 && *index < scope->GetRowCount() ? scope->GetExpressionAccess(*index) : nullptr;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* column =
        row != nullptr && repository != nullptr ? repository->GetDataSource(row->GetTargetEUID()) : nullptr;
    if (column != nullptr)
        column->SetCustomUnitString(*unitName, kCustomUnitReason);
    reply.result = column != nullptr;
}

void DataEngineHandler::IdentifyCalculationIndex(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    const std::optional<bool> sandbox = HandlerParams::Flag(params, "calcUsesSandbox");
    if (euidText == nullptr || !sandbox)
        return;
    const QUuid euid = HandlerParams::ParseEuid(*euidText);
    const ICalculationScopeContainer* scope = Scope(ScopeOf(*sandbox));
    // A null EUID is not searched for, as it names no column; like a missing scope it answers -1.
    reply.result = scope != nullptr && !euid.isNull() ? scope->FindRowByEuid(euid) : -1;
}

void DataEngineHandler::EnumCalculations(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> sandbox = HandlerParams::Flag(params, "calcUsesSandbox");
    if (!sandbox)
        return;
    // Unlike in the other methods the start is optional here, and the list then begins at row 0.
    const int start = HandlerParams::Integer(params, "calcStartIndex").value_or(0);
    reply.result = JsonObject{{"calcList", CalculationList(ScopeOf(*sandbox), start)}};
}

void DataEngineHandler::ChangeCalculationAngleMode(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> index = HandlerParams::Integer(params, "calcIndex");
    const std::optional<bool> degrees = HandlerParams::Flag(params, "calcUsesDegrees");
    if (!index || !degrees)
        return;
    ICalculationScopeContainer* scope = Scope(kMainScope);
    ICalculationExpressionAccess* row =
        scope != nullptr && *index >= 0 && *index < scope->GetRowCount() ? scope->GetExpressionAccess(*index) : nullptr;
    if (row == nullptr) {
        reply.result = JsonObject{{"success", false}};
        return;
    }
    // Works on a copy of the row's settings, so that the other options keep their values when only
    // the angle mode changes.
    ExpressionSettings settings = row->GetSettings() != nullptr ? *row->GetSettings() : ExpressionSettings();
    settings.UsesDeg = *degrees;
    // The scope tells whether the value may change, not whether the option
    // was taken: a formula without angle functions keeps the flag all the
    // same, so the row's own flag read back decides.
    scope->ApplyExpressionSettings(*index, settings, false);
    // The row is fetched again because the call above may have changed it; the value sent below
    // then belongs to the new mode.
    row = scope->GetExpressionAccess(*index);
    const ExpressionSettings* taken = row != nullptr ? row->GetSettings() : nullptr;
    if (taken == nullptr || taken->UsesDeg != *degrees) {
        reply.result = JsonObject{{"success", false}};
        return;
    }
    reply.result = JsonObject{{"calcUsesDegrees", *degrees},
                              {"calcValue", row->GetConstantValue()},
                              {"success", true}};
}
