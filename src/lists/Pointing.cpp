// Type-ahead searches over an item table.
#include "lists/Pointing.h"

#include "platform/core/Glyphs.h"
#include "screen/CharClass.h"

namespace {

constexpr uint8_t AtSign = '@';
constexpr uint8_t WordClasses = ClassUpper | ClassLower | ClassDigit | ClassPunct;

bool IsWordChar(uint8_t c, bool skipAtSigns) {
  return (CharClass[c] & WordClasses) && !(skipAtSigns && c == AtSign);
}

bool IsFieldChar(uint8_t c) { return (CharClass[c] & (WordClasses | ClassBlank)) != 0; }

const uint8_t* WordStart(const uint8_t* p, bool skipAtSigns) {
  while (*p && !IsWordChar(*p, skipAtSigns)) ++p;
  return p;
}

const uint8_t* FieldEnd(const uint8_t* p) {
  while (*p && IsFieldChar(*p)) ++p;
  return p;
}

// The first character of the item's last field, folded; 0 when it has none.
uint8_t Initial(const char* item, bool skipAtSigns) {
  const uint8_t* field = WordStart(reinterpret_cast<const uint8_t*>(item), skipAtSigns);
  for (;;) {
    const uint8_t* next = WordStart(FieldEnd(field), skipAtSigns);
    if (!*next) break;
    field = next;
  }
  return FoldUpper(*field);
}

bool SameChar(uint8_t a, uint8_t b) {
  auto asciiUpper = [](uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; };
  return asciiUpper(a) == asciiUpper(b);
}

// Whether text begins with the typed text (places 0 to position); a text
// that ends earlier does not. With whole, the text must also end there.
bool MatchesTyped(const char* text, int16_t position, bool whole) {
  const auto* candidate = reinterpret_cast<const uint8_t*>(text);
  for (int16_t i = 0; i <= position; ++i)
    if (!candidate[i] || !SameChar(candidate[i], uint8_t(PointingText[i]))) return false;
  return !whole || !candidate[position + 1];
}

int16_t CountItems(const char* const* items) {
  int16_t count = 0;
  while (items[count]) ++count;
  return count;
}

// Visits the items after start in search order, wrapping round, start last.
template <typename Matches>
int16_t SearchFrom(const char* const* items, int16_t count, int16_t start, bool forward, Matches matches) {
  int32_t index = start;
  for (int16_t visited = 0; visited < count; ++visited) {
    index = ((index + (forward ? 1 : -1)) % count + count) % count;
    if (matches(items[index])) return int16_t(index);
  }
  return -1;
}

}  // namespace

int16_t FindByInitial(KeyCode key, const char* const* items, int16_t start, int16_t forward) {
  if (key >= 256) return -1;
  int16_t count = CountItems(items);
  uint8_t wanted = FoldUpper(uint8_t(key));
  PointingText[0] = char(wanted);
  PointingText[1] = 0;
  bool skipAtSigns = wanted != AtSign;
  return SearchFrom(items, count, start, forward != 0, [&](const char* item) {
    uint8_t initial = Initial(item, skipAtSigns);
    return initial && SameChar(initial, wanted);
  });
}

int16_t PointingSearch(KeyCode key, const char* const* items, int16_t start, int16_t position) {
  // The typed text must leave room for its NUL in PointingText.
  if (key >= 256 || position < 0 || position + 1 >= int16_t(sizeof PointingText)) return -1;
  int16_t count = CountItems(items);
  PointingText[position] = char(FoldUpper(uint8_t(key)));
  PointingText[position + 1] = 0;
  int16_t found = SearchFrom(items, count, start, true,
                             [&](const char* item) { return MatchesTyped(item, position, false); });
  if (found < 0) return -1;
  int16_t exact = SearchFrom(items, count, found, true,
                             [&](const char* item) { return MatchesTyped(item, position, true); });
  return exact >= 0 ? exact : found;
}
