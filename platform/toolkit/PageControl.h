#pragma once
class QWidget;

// Shows a control; when it lies on a page of a page control, that page comes to the front.
void ShowControl(QWidget* control);
