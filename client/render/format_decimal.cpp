// Decimal digits written from the right end of a caller's buffer.
#include "client/render/format_decimal.h"
#include "model/ints.h"

namespace morva {

std::string_view format_decimal(u32 value, DecimalBuffer& buffer)
{
    std::size_t first = buffer.size();
    do {
        buffer[--first] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return {buffer.data() + first, buffer.size() - first};
}

} // namespace morva
