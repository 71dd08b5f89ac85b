// The error record, the token list of a listing run and the parser
// service's debug prints.
#include <QtCore/QByteArray>

#include <cstring>

#include "data/calculator/parser/CalculationParser.h"
#include "data/calculator/parser/ParserCodes.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/FormulaDebugOutput.h"
#include "data/calculator/tree/NodeLists.h"

namespace {

constexpr int kUnknownCharacterCode = 32;
// Tokenize puts this on both sides of the text, and AppendToken takes its three bytes off again,
// so token positions count from the start of the caller's text.
const QByteArray kListingMarker("@@@");

// Gives the UTF-8 length for two-byte and three-byte lead bytes. Anything else, four-byte leads
// included, gives 0, and RecordScannerError then reports that byte on its own.
int ExpectedLength(unsigned char leadByte)
{
    if (leadByte >= 0xC2 && leadByte <= 0xDF)
        return 2;
    if (leadByte >= 0xE0 && leadByte <= 0xEF)
        return 3;
    return 0;
}

bool IsContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

void ZCalcParser::PrintErrorLine(bool numbered, const char* format, const char* argument)
{
    ReportError(numbered ? m_line : 0, format, argument);
}

void ZCalcParser::PrintConsole(const char* text)
{
    ReportError(0, "%s", text);
}

void ZCalcParser::PrintError(const char* text)
{
    PrintErrorLine(true, "%s", text);
}

void ZCalcParser::ReportEvaluationError(const char* message)
{
    ReportError(0, "%s", message ? message : "");
}

// Keeps the line number current even after an error, but freezes the span once one is recorded.
// Until then the span follows the latest operand. Locations count from one, the stored span from
// zero.
void ZCalcParser::NoteOperandPosition(const FormulaLocation& location)
{
    m_line = location.endLine;
    if (m_errorRecorded)
        return;
    m_errorPosition[0] = location.beginLine - 1;
    m_errorPosition[1] = location.beginColumn - 1;
    m_errorPosition[2] = location.endLine - 1;
    m_errorPosition[3] = location.endColumn - 1;
}

void ZCalcParser::NoteUndefinedSymbol(CalcSymbol* symbol)
{
    AppendUnique(m_undefinedSymbols, symbol);
}

// The first error keeps its span and code: 1,3 to 1,5 is stored as 0,2,0,4. Later calls still
// print, reset the constant value and release the node pool.
void ZCalcParser::RecordError(int beginLine, int beginColumn, int endLine, int endColumn)
{
    char line[96];
    std::snprintf(line, sizeof line, "Detected error between %d,%d and %d,%d", beginLine, beginColumn, endLine,
                  endColumn);
    PrintErrorLine(false, "%s", line);
    if (!m_errorRecorded) {
        m_errorPosition[0] = beginLine - 1;
        m_errorPosition[1] = beginColumn - 1;
        m_errorPosition[2] = endLine - 1;
        m_errorPosition[3] = endColumn - 1;
        m_errorRecorded = true;
        m_analysis.code = kSyntaxErrorCode;
    }
    m_analysis.constantValue = 0.0;
    ReleaseNodes(m_nodePool);
}

void ZCalcParser::RecordScannerError(int code, const char* text, const FormulaLocation& location)
{
    if (m_analysis.code == kUnknownCharacterCode && m_errorCharLength > 0)
        return;  // the first unknown character wins
    RecordError(location.beginLine, location.beginColumn, location.endLine, location.endColumn);
    // Must follow RecordError, which sets the syntax error code on a first error; the scanner's
    // more specific code replaces it.
    m_analysis.code = static_cast<quint32>(code);
    if (code != kUnknownCharacterCode)
        return;
    // The scanner reports an unknown character byte by byte; gather them by
    // their columns so that blanks before the character do not matter.
    const unsigned char byte = text ? static_cast<unsigned char>(text[0]) : 0;
    // An end column of 8 gives 6. The next byte, ending at 9, gives 7, which is 6 plus one
    // gathered byte, so it continues the same character.
    const int column = location.endColumn - 2;
    const bool continues = !m_unknownCharacter.isEmpty() && IsContinuationByte(byte) &&
                           column == m_unknownCharacterColumn + m_unknownCharacter.size();
    // For the bytes E2 82 AC, the first is stored here with an expected length of 3, the second
    // returns below at size 2, and the third completes the character.
    if (m_unknownCharacter.isEmpty() && ExpectedLength(byte) > 0) {
        m_unknownCharacter = QByteArray(1, static_cast<char>(byte));
        m_unknownCharacterColumn = column;
        m_unknownCharacterLength = ExpectedLength(byte);
        return;
    }
    if (continues) {
        m_unknownCharacter += static_cast<char>(byte);
        if (m_unknownCharacter.size() < m_unknownCharacterLength)
            return;
    } else {
        m_unknownCharacter = QByteArray(1, static_cast<char>(byte));
        m_unknownCharacterColumn = column;
    }
    m_analysis.text = QString::fromUtf8(m_unknownCharacter);
    // A length above zero marks the character as complete; the check at the top then ignores
    // further scanner errors.
    m_errorCharLength = m_unknownCharacter.size();
    m_unknownCharacter.clear();
}

// For use once scanning has ended: between two bytes it would set the length early, and the rest
// of the character would be ignored.
void ZCalcParser::FinishUnknownCharacter()
{
    // A character cut off by the end of the text is reported as its bytes.
    if (m_analysis.code != kUnknownCharacterCode || m_errorCharLength > 0 || m_unknownCharacter.isEmpty())
        return;
    m_analysis.text = QString::fromUtf8(m_unknownCharacter);
    m_errorCharLength = m_unknownCharacter.size();
    m_unknownCharacter.clear();
}

void ZCalcParser::RecordListingError(int code, const char* text, const FormulaLocation& location)
{
    RecordScannerError(code, text, location);
    const bool lonelyBracket = code == kUnknownCharacterCode && text && std::strcmp(text, "[") == 0;
    AppendToken(lonelyBracket ? TOKEN_OPEN_BRACKET : TOKEN_LISTED, text);
}

// Searches onwards from the end of the previous token, so repeated tokens get their own positions.
// In "a + a" the second "a" is found at 7 in the marked text and recorded at 4. A token that is
// not found is placed at the current offset.
void ZCalcParser::AppendToken(int token, const char* text)
{
    const QByteArray written(text ? text : "");
    int found = m_listingText.indexOf(written, m_listingOffset);
    if (found < 0)
        found = m_listingOffset;
    m_listingOffset = found + written.size();
    m_tokens.push_back({token, written, found - kListingMarker.size()});
}

// The run reports back to this object, so scanner errors it meets change the same error record as
// an ordinary parse. The parser gets a pointer into m_listingText, which must stay unchanged until
// Parse returns.
void ZCalcParser::Tokenize(const QByteArray& text)
{
    m_tokens.clear();
    m_listingText = kListingMarker + text + kListingMarker;
    m_listingOffset = 0;
    yy::CalculationParser parser(*this, m_listingText.constData(), static_cast<std::size_t>(m_listingText.size()));
    parser.Parse();
}
