#include "platform/dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace quillmere::platform {
namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

int PointsToPixels(int points) { return static_cast<int>(MulDiv(points, 96, 72)); }

}  // namespace

int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  // Templates hold small numbers; the products stay far below 2^63.
  const int64_t product = a * b;
  const bool negative = (product < 0) != (c < 0);
  const int64_t magnitude = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
  return negative ? -magnitude : magnitude;
}

BaseUnits TemplateBaseUnits(const std::string& font_name, int points) {
  const std::string name = Upper(font_name);
  if (points == 9 && name == "MS UI GOTHIC") {
    // 466 pixels for 312 units across, 12 pixels for 8 units down.
    return BaseUnits{466 * 4, 312, 12, 1};
  }
  // The other template fonts are not on Linux either: their base units are those they have at
  // 96 dots per inch, so the templates keep their proportions whatever font draws the texts.
  if (points == 9 && name == "MS GOTHIC") return BaseUnits{6, 1, 12, 1};
  if (points == 8 && name == "MS SHELL DLG") return BaseUnits{6, 1, 13, 1};
  if (points == 9 && name == "宋体") return BaseUnits{6, 1, 12, 1};
  const QFontMetrics metrics(TemplateWidgetFont(font_name, points));
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  const int64_t base_x = std::max<int64_t>(1, (letters / 26 + 1) / 2);
  const int64_t base_y = std::max<int64_t>(1, metrics.height());
  return BaseUnits{base_x, 1, base_y, 1};
}

BaseUnits TemplateBaseUnits(const DialogTemplate& dialog) {
  return TemplateBaseUnits(dialog.font_name, dialog.font_points);
}

int DluToPixelsX(int dlu, const BaseUnits& units) {
  return static_cast<int>(MulDiv(dlu, units.x_numerator, 4 * units.x_denominator));
}

int DluToPixelsY(int dlu, const BaseUnits& units) {
  return static_cast<int>(MulDiv(dlu, units.y_numerator, 8 * units.y_denominator));
}

QRect DluRectToPixels(const DluRect& rect, const BaseUnits& units) {
  return QRect(DluToPixelsX(rect.x, units), DluToPixelsY(rect.y, units),
               DluToPixelsX(rect.width, units), DluToPixelsY(rect.height, units));
}

QFont TemplateWidgetFont(const std::string& /*font_name*/, int points) {
  QFont font;
  // IPA P Gothic: of the Japanese UI fonts on Debian it fits the templates' rectangles best (its
  // kana are proportional and its line is 13 pixels high at 12 pixels). Chinese characters it
  // lacks come from Noto Sans CJK.
  font.setFamilies(QStringList{QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
  font.setPixelSize(std::max(1, PointsToPixels(points)));
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace quillmere::platform
