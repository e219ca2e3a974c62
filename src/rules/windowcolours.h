// The colours the main window draws in itself, which the picture generator
// draws its pictures in too.
#pragma once

#include <cstdint>

// As 0xRRGGBB. The menu bar: its ground, the brass of its captions and of
// the line under it, and the ground of the title chosen.
constexpr std::uint32_t GroundDarkRgb = 0x10172A;
constexpr std::uint32_t GroundLightRgb = 0x232F50;
constexpr std::uint32_t BrassLightRgb = 0xF3DC93;
constexpr std::uint32_t BrassShadowRgb = 0x3A2A0C;
