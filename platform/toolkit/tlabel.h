#pragma once

#include <QLabel>

// A label whose caption treats "&" as an accelerator prefix: a single "&" is
// not shown and underlines the next character, "&&" shows one "&". With
// AutoSize on, the label grows and shrinks with its text from its top-left
// corner; with it off, it shows one line clipped at its edges.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Sized when shown, so that a window built but not yet shown loads no
    // fonts (start-up shows its message first).
    void fitToText();

    QString caption_;
    bool autoSize_ = true;
};

// The caption as rich text: "&x" underlines x, "&&" is one "&".
QString accelCaptionHtml(const QString& caption);
