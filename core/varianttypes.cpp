/*
 * Sorts type ids by an explicit list; whatever is not listed, such as Bool or QString, is no
 * number.
 */
#include "core/varianttypes.h"

#include <QMetaType>

namespace gw {

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    // Char, SChar and UChar are three separate type ids, so each needs its own case.
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

bool isNumberType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float || isIntegerType(typeId);
}

} // namespace gw
