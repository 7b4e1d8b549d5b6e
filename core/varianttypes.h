#pragma once
// Which kind of value a QVariant holds, for code that treats every numeric type alike.

namespace gw {

// Any integer type, signed or not, of any width (char types included).
bool isIntegerType(int typeId);
// An integer or a floating-point type.
bool isNumberType(int typeId);

} // namespace gw
