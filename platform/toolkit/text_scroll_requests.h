#pragma once

// Answers a screen reader's request to scroll a piece of a text into view
// (AT-SPI's Text.ScrollSubstringTo), which Qt 6.4's accessibility bridge
// leaves unanswered: Orca asks it of each piece it reads on, so without it
// the view does not follow the reading. Done through the text's own
// QAccessibleTextInterface::scrollToSubstring. Called once, by
// installToolkitAccessibility.
void answerTextScrollRequests();
