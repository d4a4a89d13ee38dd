// The two-line command menu: item names on row 1, a description on row 2.
#include "menus/MenuBar.h"

#include <cstdio>
#include <cstring>

#include "lists/PaintAttr.h"
#include "lists/Pointing.h"
#include "platform/core/KeyCodes.h"
#include "screen/CharClass.h"
#include "screen/ConsoleKey.h"
#include "screen/Speaker.h"
#include "screen/Video.h"

namespace {

constexpr int16_t MaxItems = 10;
constexpr int16_t ItemRow = 1;
constexpr int16_t DescriptionRow = 2;
constexpr int16_t FirstColumn = 2;
constexpr int16_t AreaLastColumn = LastColumn - 1;  // clear of the frame
constexpr int16_t ItemGap = 2;

// Characters that can be the initial of an item; the rest are refused.
constexpr uint8_t InitialClasses = ClassUpper | ClassLower | ClassDigit | ClassPunct | ClassBlank;

enum class KeyEffect { Choose, Refuse, Move };

struct MenuKey {
  KeyCode key;
  KeyEffect effect;
  int16_t (*next)(int16_t current, int16_t count);
};

int16_t First(int16_t, int16_t) { return 0; }
int16_t Previous(int16_t current, int16_t count) { return current == 0 ? count - 1 : current - 1; }
int16_t Next(int16_t current, int16_t count) { return current == count - 1 ? 0 : current + 1; }
int16_t Last(int16_t, int16_t count) { return count - 1; }

constexpr MenuKey MenuKeys[] = {
    {KeyEnter, KeyEffect::Choose, nullptr}, {KeyEsc, KeyEffect::Refuse, nullptr},
    {KeyHome, KeyEffect::Move, First},      {KeyLeft, KeyEffect::Move, Previous},
    {KeyRight, KeyEffect::Move, Next},      {KeyEnd, KeyEffect::Move, Last},
};

const MenuKey* FindMenuKey(KeyCode key) {
  for (const MenuKey& entry : MenuKeys)
    if (entry.key == key) return &entry;
  return nullptr;
}

void BlankMenuArea() {
  FillArea(ItemRow, FirstColumn, DescriptionRow, AreaLastColumn, BlankCell());
}

}  // namespace

void DrawMenuDescription(const char* description) {
  FillArea(DescriptionRow, FirstColumn, DescriptionRow, AreaLastColumn, BlankCell());
  SetCursor(DescriptionRow, FirstColumn);
  SetTextAttr(NormalAttr);
  char text[AreaLastColumn - FirstColumn + 2];
  std::snprintf(text, sizeof text, "%s", description);
  PutString(text);
}

void MenuBar(const char* const* items, const char* const* descriptions, int16_t& choice) {
  int16_t current = choice;
  int16_t shown = current;
  BlankMenuArea();
  SetTextAttr(NormalAttr);

  // Items beyond the tenth are not shown and cannot be chosen.
  const char* menuItems[MaxItems + 1];
  int16_t start[MaxItems];
  int16_t length[MaxItems];
  int16_t count = 0;
  for (int16_t column = FirstColumn; count < MaxItems && items[count]; ++count) {
    menuItems[count] = items[count];
    start[count] = column;
    length[count] = int16_t(std::strlen(items[count]));
    SetCursor(ItemRow, column);
    PutString(items[count]);
    column = int16_t(column + length[count] + ItemGap);
  }
  menuItems[count] = nullptr;

  PaintAttr(ItemRow, start[current], length[current], ReverseAttr);
  DrawMenuDescription(descriptions[current]);
  for (;;) {
    if (current != shown) {
      PaintAttr(ItemRow, start[shown], length[shown], NormalAttr);
      PaintAttr(ItemRow, start[current], length[current], ReverseAttr);
      DrawMenuDescription(descriptions[current]);
      shown = current;
    }
    HideCursor();
    KeyCode key = GetKeyWithHelp();
    if (const MenuKey* entry = FindMenuKey(key)) {
      if (entry->effect == KeyEffect::Choose) break;
      if (entry->effect == KeyEffect::Move)
        current = entry->next(current, count);
      else
        Beep(1);
      continue;
    }
    if (key >= 0x80 || !(CharClass[key] & InitialClasses)) {
      Beep(1);
      continue;
    }
    int16_t found = FindByInitial(key, menuItems, 0, 1);
    if (found < 0) {
      Beep(1);
      continue;
    }
    current = found;
    break;
  }

  BlankMenuArea();
  SetCursor(ItemRow, FirstColumn);
  PutString(menuItems[current]);
  choice = current;
}
