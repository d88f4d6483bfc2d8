#pragma once
#include <string>

// The message as the error box shows it: a period is added only when the text is not empty, its
// last character's code is above that of the period, and its last line is no engine's caret line
// (blanks, then "^").
std::string WithClosingPeriod(const std::string& message);

// The application's error box: titled with the application title, stop icon, one OK button; at
// least as wide as its caption needs. A message that quotes a line of SQL ("LINE 2: ...") with a
// caret line under it shows in a fixed-width font, the quoted lines unwrapped, so the caret stands
// under its character.
void ShowErrorBox(const std::string& message);

// The error box with the question after the message and the buttons "Da" and "Ne" ("Ne" the
// default, and what Esc and the close box give): true for "Da".
bool AskAfterError(const std::string& message, const std::string& question);
