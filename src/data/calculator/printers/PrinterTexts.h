/*
 * Text fragments that get spliced into two outputs, MathML and HTML-style span markup, with a last
 * group shared by both. Openers and ends are separate constants, so whoever writes an opener must
 * also write its matching end or the output is not well formed.
 */
#pragma once

// The fixed texts the formula printers write around names and numbers.
namespace PrinterTexts {

// MathML styles, fences and call pieces.
constexpr const char* kErrorStyle = "<mstyle color=\"red\">";
constexpr const char* kNeutralStyle = "<mstyle color=\"white\">";
// Closes either mstyle opener, the red or the white one.
constexpr const char* kStyleEnd = "</mstyle>";
// Opens an mi element, so kStyleEnd does not close it.
constexpr const char* kNeutralIdentifier = "<mi color=\"white\">";
// The empty separators attribute matters in all three fences: without it MathML puts commas
// between the children.
constexpr const char* kParenthesisFence = "<mfenced open=\"(\" close=\")\" separators=\"\">";
constexpr const char* kBracketFence = "<mfenced open=\"[\" close=\"]\" separators=\"\">";
constexpr const char* kBraceFence = "<mfenced open=\"{\" close=\"}\" separators=\"\">";
constexpr const char* kFenceEnd = "</mfenced>";
constexpr const char* kValueGap = "<mpadded width=\"+2em\"/>=";
constexpr const char* kTableRowOpen = "<mtr><mtd columnalign='left'>";
constexpr const char* kTableRowClose = "</mtd></mtr>";
constexpr const char* kPlainRoot =
    "<math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">";

// Infix markup.
constexpr const char* kBlackSpan = "<span style=\"color:#000000;\">";
constexpr const char* kRedSpan = "<span style=\"color:#ff0000;\">";
constexpr const char* kSpanEnd = "</span>";
constexpr const char* kMarkupBlank = "&nbsp;";

// Both forms.
constexpr const char* kRangeText = " .. ";
// Spelled as UTF-8 bytes, so the result does not depend on the encoding of the source.
constexpr const char* kRealNumbers = "\xE2\x84\x9D";  // U+211D
constexpr const char* kInfinity = "\xE2\x88\x9E";     // U+221E
constexpr const char* kDegree = "\xC2\xB0";           // U+00B0
// Code points, unlike the UTF-8 strings above: they must be encoded before they join such text.
constexpr char32_t kRightToLeftMark = 0x200F;
constexpr char32_t kLeftToRightMark = 0x200E;
constexpr char kEuidMark = '\x1A';

}  // namespace PrinterTexts
