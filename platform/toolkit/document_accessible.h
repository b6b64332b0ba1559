#pragma once

class QAccessibleInterface;
class QTextBrowser;

// What a screen reader is given for a text browser: a document with its
// text, a caret, and its headings and links.
QAccessibleInterface* newDocumentAccessible(QTextBrowser* browser);

// Tells a screen reader of the link the keyboard moves to (Tab) as the
// focus, by its words, and gives the focus back to the page once the caret
// leaves the link (a followed link, an arrow key), so that the reader reads
// on from where the caret is.
void followLinkFocus(QTextBrowser* browser);
