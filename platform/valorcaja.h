#pragma once
// Boxes whose value the window takes when they are left (their Validate).
// The value is taken however the box loses the keyboard: Tab, a click on
// another control of its window, a page turned, a button's Alt key; and
// before its window's close reads what the window holds, since nothing tells
// a box that it loses the keyboard when its window closes. So what a window
// saves is what its boxes show.

#include <functional>

class QLineEdit;
class QWidget;

// Cancel = true refuses the value: the box keeps the keyboard (gets it back
// when it is in sight) and a close waiting for it does not happen.
using ManejadorValidate = std::function<void(bool& Cancel)>;
void ConectaValidate(QLineEdit* caja, ManejadorValidate validate);

// The box that has the keyboard of the window (or had it last) takes its
// value now; false when it refused.
bool TomaValorDeCaja(QWidget* ventana);

// Gives the keyboard back to a control that refused to be left, when it is
// in sight. Meanwhile the control the keyboard had reached does not count as
// left: no Validate runs for it, and DevolviendoFoco tells its own handlers
// (a grid's LostFocus), so that two controls never hand a question back and forth.
void DevuelveFoco(QWidget* control);
bool DevolviendoFoco();
