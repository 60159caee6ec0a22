#include "numbers/grouping.h"

namespace numbers {

std::string GroupThousands(std::string_view whole) {
  const std::size_t sign = !whole.empty() && whole.front() == '-' ? 1 : 0;
  std::string text(whole.substr(0, sign));
  const std::string_view digits = whole.substr(sign);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

}  // namespace numbers
