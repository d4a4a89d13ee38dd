// The ordering notice: two lines centred in a frame over the cleared work area.
#include "admin/OrderingNotice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "admin/Settings.h"
#include "screen/Text.h"
#include "screen/Video.h"

namespace {

constexpr const char* FirstLine = "To order additional copies";
constexpr const char* SecondLineStart = "of K&V, call ";

}  // namespace

void ShowOrderingNotice() {
  // With the present texts the lines are 26 and 13 + 8 = 21 characters long, so width is 26 and
  // left is CentreColumn - 13. Both lines start at left; only the wider one is centred.
  const auto firstWidth = int16_t(std::strlen(FirstLine));
  const auto secondWidth = int16_t(std::strlen(SecondLineStart) + std::strlen(OrderingTelephone));
  const int16_t width = std::max(firstWidth, secondWidth);
  const int16_t left = int16_t(CentreColumn - width / 2);

  SetTextAttr(NormalAttr);
  FillRows(WorkTop, WorkBottom, BlankCell());
  // The frame leaves two blank columns on either side of the wider line.
  DrawBox(8, int16_t(left - 3), 13, int16_t(left + width + 2));
  PutText(10, left, FirstLine);
  PutText(11, left, SecondLineStart);
  PutString(OrderingTelephone);
}
