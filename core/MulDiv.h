#pragma once
// MulDiv as the Windows API has it, which the older clients' layouts and
// sizes are computed with: number * numerator / denominator with a 64-bit
// product, rounded to the nearest integer, halves away from zero. -1 when
// the denominator is 0 or the result lies outside ±2,147,483,647.

#include <cstdint>
#include <limits>

constexpr int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t(number) * numerator;
    const std::uint64_t magnitude = product < 0 ? std::uint64_t(-product) : std::uint64_t(product);
    const std::uint64_t divisor = denominator < 0 ? std::uint64_t(-std::int64_t(denominator)) : std::uint64_t(denominator);
    const std::uint64_t quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > std::uint64_t(std::numeric_limits<int>::max()))
        return -1;
    const bool negative = (product < 0) != (denominator < 0);
    return negative ? int(-std::int64_t(quotient)) : int(quotient);
}
