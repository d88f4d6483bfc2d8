#pragma once
class QTabWidget;
class QWidget;

// Shows a control; when it lies on a page of a page control, that page comes to the front.
void ShowControl(QWidget* control);

// Ctrl+Tab and Ctrl+PgDn bring the next page to the front, Ctrl+Shift+Tab and Ctrl+PgUp the one
// before (both wrap around), from any control of the page control's window, a grid that moves
// between its cells by Tab included; the focus goes to the page's first control.
void SetPageKeys(QTabWidget* pages);
