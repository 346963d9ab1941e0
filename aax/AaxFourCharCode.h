#pragma once

#include <cstdint>

/** A four-character code as AAX passes it: a 32-bit value made of the four character codes,
    the first letter in the most significant byte ('jcbb', 'elck', 'Tlwm'...). */
constexpr std::uint32_t aaxFourCharCode (const char (&text)[5]) noexcept
{
    return (std::uint32_t (std::uint8_t (text[0])) << 24) | (std::uint32_t (std::uint8_t (text[1])) << 16)
           | (std::uint32_t (std::uint8_t (text[2])) << 8) | std::uint32_t (std::uint8_t (text[3]));
}
