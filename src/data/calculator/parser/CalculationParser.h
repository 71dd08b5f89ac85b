#pragma once

#include <cstddef>

#include "data/calculator/parser/FormulaScanner.h"
#include "data/calculator/parser/FormulaTokens.h"

struct ASTNode;

namespace ZCalcParserLib {
class IFormulaParseService;
}

namespace yy {

// The grammar of one formula statement, parsed by recursive descent with
// the grouping of the language: relational operators, + and - group from the
// left at one level; a sign, a multiplication or an implicit product takes
// every following product, division, implicit product and power; a divisor
// is a signed primary or a power; "^" does not chain. Nodes go into the
// service's pool; the parser frees nothing and never throws.
class CalculationParser {
public:
    // Parses text (ending with a line feed) with the service that owns the
    // parse. Neither is copied.
    CalculationParser(ZCalcParserLib::IFormulaParseService& service, const char* text, std::size_t length);
    CalculationParser(const CalculationParser&) = delete;
    CalculationParser& operator=(const CalculationParser&) = delete;

    // 0 when the statement was accepted, 1 when an error ended it.
    int Parse();
    // Writes "error at <location>: <message>" and records the location.
    void Error(const FormulaLocation& location, const char* message);

private:
    // A subtree and its height, so that the depth cap holds for every
    // walker, whichever way the tree grows.
    struct Parsed {
        ASTNode* node = nullptr;
        int height = 0;
        explicit operator bool() const { return node != nullptr; }
    };
    struct Token {
        int kind = 0;
        TokenValue value;
        FormulaLocation location;
    };
    class DepthGuard;

    void Advance();
    const Token& PeekNext();
    void ScanInto(Token& token);
    void DrainAfterScannerError();
    bool At(int kind) const { return m_current.kind == kind; }
    bool Expect(int kind);
    bool Fail();
    bool FailTooDeep();

    bool Statement();
    bool Assignment();
    bool FunctionDefinition();
    Parsed Expression();
    Parsed Term();
    Parsed ProductAfter(Parsed product, bool isPower);
    Parsed Divisor();
    Parsed SignedPrimary();
    Parsed Primary();
    Parsed Call();
    Parsed Arguments();
    Parsed RangeSpec();
    Parsed RangeBound(bool step);
    Parsed Quantity();
    Parsed BodyStatement();
    bool Parameters();

    Parsed Make(int kind, Parsed left, Parsed right);
    Parsed MakeLeaf(int kind);
    Parsed Negate(Parsed operand);
    Parsed NumberLiteral(int kind, const QByteArray& text, bool exponent);
    Parsed SuperscriptPower(Parsed base);
    Parsed ReferenceFromName(Token& name);
    Parsed ReferenceFromRecord(Token& reference);
    Parsed WithSuperscript(Parsed operand);
    bool StartsOperand() const;

    ZCalcParserLib::IFormulaParseService& m_service;
    FormulaScanner m_scanner;
    std::size_t m_length;
    Token m_current;
    Token m_next;
    bool m_hasNext = false;
    FormulaLocation m_location;
    bool m_failed = false;
    bool m_scannerFailed = false;
    int m_depth = 0;
};

}  // namespace yy
