// Whole numbers as people read them, with thousands separators: the one
// grouping the number fields, the calculator, the chart and the plots share.
#pragma once

#include <string>
#include <string_view>

namespace numbers {

// A whole number's digits (a "-" first for a negative one) with a comma
// between each group of three: "-1234567" is "-1,234,567".
std::string GroupThousands(std::string_view whole);

}  // namespace numbers
