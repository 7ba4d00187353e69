// Decimal digits written from the right end of a caller's buffer.
#include "client/render/format_decimal.h"
#include "model/ints.h"

namespace morva {

std::string_view format_decimal(u32 value, DecimalBuffer& buffer)
{
    // Digits are filled from the right end leftwards. The do-while writes at least one digit, so 0
    // gives "0".
    std::size_t first = buffer.size();
    do {
        buffer[--first] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return {buffer.data() + first, buffer.size() - first};
}

std::string decimal_text(u32 value)
{
    DecimalBuffer digits;
    return std::string(format_decimal(value, digits));
}

std::string signed_decimal_text(i32 value)
{
    // Widening first means INT32_MIN negates to 2147483648, which fits in u32. Negating in 32 bits
    // would overflow.
    const i64 wide = value;
    const u32 magnitude = static_cast<u32>(wide < 0 ? -wide : wide);
    return (wide < 0 ? "-" : "+") + decimal_text(magnitude);
}

} // namespace morva
