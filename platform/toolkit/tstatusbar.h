#pragma once

#include <QLabel>

// A status bar without panels: one text across its whole width. Setting the
// text it already shows does nothing, so it repaints only on a real change.
class TStatusBar : public QLabel {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    const QString& SimpleText() const { return simpleText_; }
    void SetSimpleText(const QString& text);

    // What a screen reader reads instead of the text, where the text
    // changes too often to be announced each time.
    void SetSpokenText(const QString& text);

private:
    QString simpleText_;
};
