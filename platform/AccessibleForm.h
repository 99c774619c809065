// A form's accessibility model handed to Qt's accessibility, so that screen readers (through AT-SPI on the
// desktop) see the objects our own control layer draws.
#pragma once

class QAccessibleEvent;
class QWidget;

namespace vcl {

class FormView;

// Makes Qt ask the form's model for the view's accessible objects. Once per program, before the first window.
void InstallAccessibleForms();
// Tells the screen readers what changed since the last call: the focus moved to another object, or the name of
// an object changed (the remark line, the stock, a column).
void NotifyAccessibility(FormView& view);
// The next NotifyAccessibility tells the focus again, even where it has not moved.
void ForgetToldFocus(const FormView& view);
// Sees every event meant for the screen readers, also where none listens (a display without an accessibility
// bus): for the window tests. nullptr ends it.
void ListenToAccessibility(void (*listener)(QAccessibleEvent* event));

}  // namespace vcl
