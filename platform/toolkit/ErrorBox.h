#pragma once
#include <string>

// The message as the error box shows it: a period is added only when the text is not empty, its
// last character's code is above that of the period, and its last line is no engine's caret line
// (blanks, then "^").
std::string WithClosingPeriod(const std::string& message);

// The application's error box: titled with the application title, stop icon, one OK button; at
// least as wide as its caption needs, centred on the screen. It shows the whole message: the lines
// of SQL it quotes ("LINE 2: ...") with the caret line under each in a fixed-width font, unwrapped,
// so the caret stands under its character, the rest wrapped; scrolling where the screen cannot
// hold it. The user can resize it; Ctrl+C and the text's menu ("Kopiraj") copy the message.
void ShowErrorBox(const std::string& message);

// The error box with the question after the message and the buttons "Da" and "Ne" ("Ne" the
// default, and what Esc and the close box give): true for "Da".
bool AskAfterError(const std::string& message, const std::string& question);
