#pragma once
#include <string>

// The message as the error box shows it: a period is added only when the text is not empty and
// its last character's code is above that of the period.
std::string WithClosingPeriod(const std::string& message);

// The application's error box: titled with the application title, stop icon, one OK button.
void ShowErrorBox(const std::string& message);
