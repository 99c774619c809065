// Every window speaks German: Qt's own texts (standard buttons, shortcut names, file dialogs) and the locale.
#pragma once

// Sets the German locale for the whole program and installs Qt's German translation into the running
// application, whatever the machine's language. False when the translation file is not installed; the
// program then runs with Qt's English texts in its standard buttons.
bool UseGerman();
