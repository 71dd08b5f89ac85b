#pragma once

#include <QtCore/QByteArray>

#include <string_view>

// The subscript forms of names in MathML: "T_1", "T₁" and "T₁_a" become
// msub elements, subscript digits come out as ASCII digits in mn elements.

// Every run of '_' becomes one '_'; a run right before a subscript digit and
// not right after one is removed ("T__1" gives "T_1", "T_₁" gives "T₁").
QByteArray CollapseUnderscores(std::string_view name);
// Whether the name holds a '_' or a subscript digit.
bool HasSubscriptMarks(std::string_view name);
// Appends the presentation elements of a collapsed name; texts are escaped.
void AppendSubscriptForm(QByteArray& out, std::string_view name);
