#pragma once

// Formula text comes from workbooks and from the page, so a parse refuses
// what would cost unbounded memory or stack: longer texts, and trees deeper
// than this many levels (each walker may then recurse this far).
constexpr int kMaxFormulaTextBytes = 64 * 1024;
constexpr int kMaxFormulaDepth = 1000;
