#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

// The text forms of parameter values in workbooks. A user parameter's value
// is a QVariant in QDataStream form, base64-encoded; a preset is the value's
// text with its type name beside it. Only the plain types the program itself
// stores are read back (text, integers, doubles, bool, date-time): the file
// must not pick the type that gets built.
namespace ZParameterValueCodec {

// Whether values of the type are read back from a workbook; the invalid type
// (no value) is one of them.
bool IsPlainType(int typeId);

// The base64 text of the value's stream form, in a stream version fixed for
// reading it back.
QString EncodeUserValue(const QVariant& value);

// The value of the text EncodeUserValue made; an invalid value when the text
// is not base64, the stream is short, corrupt or longer than one value, or
// holds any type but a plain one.
QVariant DecodeUserValue(const QString& text);

// The type name written beside a preset's text; empty for text, for an
// invalid value and for types that are not read back.
QString PresetTypeName(const QVariant& value);

// The preset from its text and type name: the text converted to the named
// plain type, or the text itself when the name is empty, not a plain type or
// the text does not convert.
QVariant DecodePreset(const QString& text, const QString& typeName);

}  // namespace ZParameterValueCodec
