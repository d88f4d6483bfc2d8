#pragma once
#include <string>

// Slovenian message and input dialogs, built at run time from plain controls.

// Shows the information message with one "&V redu" button.
void ShowInfo(const std::string& text);

// Asks for one line of text. True, with value replaced by the entered text, when the user
// confirms; false, with value unchanged, otherwise.
bool AskText(const std::string& caption, const std::string& prompt, std::string& value);
