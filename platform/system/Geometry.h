#pragma once

// A rectangle by its edges, as the system's drawing calls take it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// a * b / c with a 64-bit intermediate, rounded to nearest with halves away from zero;
// -1 when c is 0 or the result does not fit, as the system call gives.
int MulDiv(int a, int b, int c);

void SetRect(TRect& rect, int left, int top, int right, int bottom);
