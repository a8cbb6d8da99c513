#pragma once

// Button captions from outside the program (the catalogue, the scanner): one too long for its
// button keeps its start, so that the buttons stay told apart, and the whole caption becomes the
// tooltip; one that fits shows whole, with no tooltip.

class QPushButton;
class QString;

// Sets `caption` on the button at its present size and style. An '&' marks a mnemonic as in
// QPushButton::setText; the tooltip shows the caption without it.
void SetElidedButtonCaption(QPushButton* button, const QString& caption);
