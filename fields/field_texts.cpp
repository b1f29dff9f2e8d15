/*
 * Builds the composite labels for positions and supply variants, and reads panel controls back
 * into 32-bit words. Both readers take the field's old word, so refused text or an already
 * non-zero ticked flag leaves the stored bits unchanged.
 */
#include "fields/field_texts.h"

#include "catalogue/number_text.h"
#include "document/coordinates.h"

namespace quillmere {

std::string PositionLabel(uint32_t x, uint32_t y) {
  return Format("(%" PRIu32 "+%" PRIX32 ",%" PRIu32 "+%" PRIX32 ")", CellOfPosition(x),
                PixelInCell(x), CellOfPosition(y), PixelInCell(y));
}

std::string SupplyVariantLabel(uint32_t kind, uint32_t variant) {
  return CatalogueLabel(variant, ItemVariantCatalogue::Lookup(kind, variant));
}

uint32_t ReadFieldText(const ControlValue& value, uint32_t old_word) {
  return ParseFieldText(value.text).value_or(old_word);
}

uint32_t ReadTicked(const ControlValue& value, uint32_t old_word) {
  if (!value.checked) return 0;
  return old_word == 0 ? 1 : old_word;
}

}  // namespace quillmere
