// The value column of the scenario parameter screen: the ten parameters of
// the current scenario, the year the results open at and the scenario
// number, how they are shown and how a typed value is read and limited.
#pragma once

#include <cstdint>
#include <string>

namespace screens {

// Fixed-point with exactly three decimals, at least four characters:
// 0.010, 8.500, 15.000.
std::string ThreeDecimals(double value);

// Writes the whole value column for the current scenario.
void ShowScenarioValues();
// Lets the user type a new value for parameter index (0 to 9) of the
// current scenario; the value is limited to the parameter's range.
void EditParameter(int16_t index);
// Lets the user choose the current scenario (0 to 9), then shows its values.
void EditScenarioNumber();
// Lets the user set the year at which the year results screen opens,
// limited to the span of the current scenario's projection.
void EditDefaultResultYear();

}  // namespace screens
