#pragma once
#include <QString>

// A noun's four forms after a number in Slovenian: 1 vrstica, 2 vrstici, 3 vrstice, 5 vrstic.
struct TNounForms {
    const char* One;
    const char* Two;
    const char* Few;
    const char* Many;
};

// The count, its digits grouped as Slovenian writes them ("1.000.000"), and the noun in the form
// the number's last two digits take.
QString Counted(long long count, const TNounForms& noun);
