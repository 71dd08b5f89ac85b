#pragma once

#include "data/values/ZDataToken.h"

#include <QtXml/QDomElement>

// The token of a selection or a selection set's key, kept as the base64 text
// (standard alphabet, padded) of its byte form in "SelectionDataToken".
void WriteSelectionToken(QDomElement& element, const ZDataToken& token);
// The null token when the attribute is missing, empty, not base64 or too
// short to hold a token.
ZDataToken ReadSelectionToken(const QDomElement& element);
