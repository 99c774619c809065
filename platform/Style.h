// The look of the standard buttons: the check mark as the glyph of every OK button.
#pragma once

// Puts the check mark on every OK button and box of the application (the toolkit's own OK glyph is a
// return arrow). Call once at start, after the application object exists.
void InstallOkGlyph();
