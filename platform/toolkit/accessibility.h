#pragma once

// Tells Qt's accessibility layer (which screen readers read over AT-SPI)
// what the toolkit's own controls are: a form is a frame, a picture with a
// click is a button that a screen reader can press, and a track bar speaks
// its value in the unit it shows (see TTrackBar::SetSpokenMaximum).
void installToolkitAccessibility();
