// Dialog units and the font of a template. A template places its controls in dialog units; they
// become pixels with the base units of the template's font: px_x = MulDiv(dlu_x, base_x, 4),
// px_y = MulDiv(dlu_y, base_y, 8), every coordinate and every size mapped on its own.
//
// The fonts the templates name ("MS UI GOTHIC", "MS GOTHIC") are not on Linux. Their base units are
// pinned to the values those fonts have where the templates were made, so that a template keeps its
// pixel size: with "MS UI GOTHIC" at 9 points a control 312 dialog units wide is 466 pixels wide
// and one 160 units high is 240 pixels high. The widgets themselves draw with a CJK UI font of the
// same pixel size (IPA P Gothic, with Noto Sans CJK JP for the Chinese characters it lacks), so
// every Japanese and Chinese text renders.
#pragma once

#include "platform/dialog_template.h"

#include <QFont>
#include <QRect>

#include <cstdint>
#include <string>

namespace quillmere::platform {

// The base units of a font as fractions of pixels: base_x = x_numerator / x_denominator,
// base_y = y_numerator / y_denominator. Denominators are never 0.
struct BaseUnits {
  int64_t x_numerator = 6;
  int64_t x_denominator = 1;
  int64_t y_numerator = 12;
  int64_t y_denominator = 1;
};

// a * b / c rounded to the nearest integer, halves away from zero, in 64 bits (c != 0; c == 0
// gives 0).
int64_t MulDiv(int64_t a, int64_t b, int64_t c);

// The base units of a template font: pinned for the fonts the templates name (compared without
// regard to case), otherwise measured from TemplateWidgetFont as dialog units are defined: the
// average width of the 52 Latin letters, rounded, and the line height.
BaseUnits TemplateBaseUnits(const std::string& font_name, int points);
BaseUnits TemplateBaseUnits(const DialogTemplate& dialog);

// Dialog units to pixels.
int DluToPixelsX(int dlu, const BaseUnits& units);
int DluToPixelsY(int dlu, const BaseUnits& units);
QRect DluRectToPixels(const DluRect& rect, const BaseUnits& units);

// The font the widgets of a template draw with: IPA P Gothic at the pixel size of the named
// font at 96 dots per inch (9 points: 12 pixels).
QFont TemplateWidgetFont(const std::string& font_name, int points);

}  // namespace quillmere::platform
