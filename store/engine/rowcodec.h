#pragma once
// Compact rows: the values of a cursor row packed into one byte string, so that a table of
// 100,000 songs stays small in memory, and sort keys whose byte order is the order of the values.
//
// A packed row is the sequence of its values, each a kind byte followed by its data:
//   0 null | 1 integer: zig-zag varint | 2 text: varint byte count, UTF-8 | 3 real: 8 bytes
// Dates are packed as integers (Julian day), flags as 0/1.

#include "store/schema/metadata.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <string>

namespace gw::rowcodec {

enum Kind : quint8 { Null = 0, Int = 1, Text = 2, Real = 3 };

void appendNull(QByteArray& out);
void appendInt(QByteArray& out, qint64 value);
void appendText(QByteArray& out, const char* utf8, int bytes);
void appendReal(QByteArray& out, double value);
// The same into a plain buffer, for building many rows fast.
void appendNull(std::string& out);
void appendInt(std::string& out, qint64 value);
void appendText(std::string& out, const char* utf8, int bytes);
void appendReal(std::string& out, double value);
// Appends a value of a field of the given type (normalised as value() would give it).
void appendValue(QByteArray& out, FieldType type, const QVariant& value);

// One packed value, in place (text points into the packed row).
struct Slot {
    Kind kind = Null;
    qint64 i = 0;
    double r = 0;
    const char* text = nullptr;
    int bytes = 0;
};

// The n-th value of a packed row.
Slot slot(const QByteArray& row, int n);
// The value of a slot as the cursor hands it out for a field of the type.
QVariant toVariant(const Slot& s, FieldType type);

// A value made what a field of the type holds: text right-trimmed (and cut to width when given),
// integers as qlonglong, flags as bool, dates as QDate (an invalid QDate for an empty date).
QVariant normalise(FieldType type, const QVariant& value, int width = 0);
// Where text longer than width is cut: at most width UTF-16 units, on a character boundary.
qsizetype cutPoint(const QString& text, int width);
// The empty value of a type ("" , 0, false, empty date, 0.0).
QVariant emptyValue(FieldType type);

// Sort keys: appendKey() writes a value so that comparing whole keys byte by byte orders them as
// the values order: empty first, numbers by value, text by character code. A text key that ends
// without its terminator (prefix = true) is a prefix for seeking.
void appendKey(QByteArray& key, FieldType type, const QVariant& value, bool prefix = false);
void appendKey(QByteArray& key, const Slot& s, FieldType type);

} // namespace gw::rowcodec
