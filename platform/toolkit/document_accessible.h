#pragma once

class QAccessibleInterface;
class QTextBrowser;

// What a screen reader is given for a text browser: a document with its
// text, a caret and its headings.
QAccessibleInterface* newDocumentAccessible(QTextBrowser* browser);
