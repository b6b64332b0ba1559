#pragma once

#include "platform/toolkit/tpicture.h"

#include <QWidget>
#include <functional>

// A picture on a window. It shows its drawing at the top-left corner, or
// stretched over the whole control; on a scaled screen it shows the drawing
// made for twice the size where there is one. With OnClick set it is a
// button: a left click released over it runs OnClick, and a screen reader
// offers it as one.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    void SetPicture(const TPicture& picture);
    void SetStretch(bool stretch);

    std::function<void(QObject* sender)> OnClick;
    // The click a screen reader asks for: runs OnClick as a mouse click does.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QImage& drawingFor(qreal devicePixelRatio) const;

    TPicture picture_;
    bool stretch_ = false;
};
