// Colours: the palette and the colour numbers assigned to each kind of text.
#pragma once

extern int gColourInfo;  // "Info text"
extern int gColourCtcp;  // "Ctcp text"
