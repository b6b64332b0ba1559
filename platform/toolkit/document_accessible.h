#pragma once

class QAccessibleInterface;
class QTextBrowser;

// What a screen reader is given for a text browser: a document with its
// text, a caret and its headings.
QAccessibleInterface* newDocumentAccessible(QTextBrowser* browser);

// Tells a screen reader of the heading the browser's caret is on as the
// focus, so that it says where a link has taken the reader (it does not
// read a caret moved by Enter); nothing when the caret is on no heading.
void tellHeadingAtCaret(QTextBrowser* browser);
