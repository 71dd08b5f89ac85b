#pragma once

#include <cstddef>

#include "data/calculator/parser/FormulaTokens.h"

namespace ZCalcParserLib {
class IFormulaParseService;
}

// Turns the text of one formula statement into grammar tokens. Rules are
// tried as a lexical-analyser generator would: the longest match wins, an
// earlier rule wins among equally long ones, and the number rules of the
// other decimal separator drop out. Positions, errors, names, references and
// literals go to the parser service. The scanner belongs to one parse and
// starts in normal mode; "@@@" switches to listing mode and back.
class FormulaScanner {
public:
    // The text is not copied and must outlive the scanner.
    FormulaScanner(const char* text, std::size_t length, ZCalcParserLib::IFormulaParseService& service);
    FormulaScanner(const FormulaScanner&) = delete;
    FormulaScanner& operator=(const FormulaScanner&) = delete;

    // The next token; value is reset first. location.begin becomes the
    // previous end, and every byte read (skipped ones too) moves the end on.
    int NextToken(TokenValue& value, FormulaLocation& location);

    bool IsListing() const { return m_listing; }

private:
    struct Match {
        int rule = 0;
        std::size_t length = 0;
    };

    Match LongestMatch() const;
    // The action of a rule: a token, or -1 when the text is skipped.
    int NormalAction(const Match& match, TokenValue& value, const FormulaLocation& location);
    int ListingAction(const Match& match, TokenValue& value, const FormulaLocation& location);
    int NameToken(const Match& match, TokenValue& value);
    int ListedToken(int token, const QByteArray& text);
    QByteArray MatchedText(const Match& match) const;
    void SetUnary(bool unary);
    void StepRange(int from, int to);

    const unsigned char* m_text;
    std::size_t m_length;
    std::size_t m_position = 0;
    bool m_listing = false;
    ZCalcParserLib::IFormulaParseService& m_service;
};
