// The window at the screen's scale, run at scale 1 and again at scale 2
// (QT_SCALE_FACTOR): each button, the banner and the logo show the drawing
// made for that scale pixel for pixel, not a scaled copy; the window and
// the About box are exactly the scale times their size.

#include "platform/toolkit/timage.h"
#include "platform/toolkit/tpicture.h"
#include "platform/toolkit/tspeedbutton.h"
#include "tests/support/form_fixture.h"
#include "ui/about/taboutbox.h"

#include <QTest>

namespace {

QImage drawingAt(const QString& name, qreal scale)
{
    const QString path = QStringLiteral(":/pictures/%1.png").arg(name);
    return scale == 2 ? TPicture(path).Doubled() : QImage(path);
}

}  // namespace

class TstWindowScale : public QObject {
    Q_OBJECT

private slots:
    void sizes()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        form.show();
        const qreal scale = form.devicePixelRatioF();
        QVERIFY(scale == 1 || scale == 2);
        QCOMPARE(form.grab().toImage().size(), QSize(322, 586) * scale);
        TAboutBox about;
        about.show();
        QCOMPARE(about.grab().toImage().size(), QSize(298, 213) * scale);
    }

    void picturesAsDrawn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QPoint>("at");  // where the drawing starts in the control
        QTest::addColumn<QRect>("part");  // the part no other control covers; none: all
        const std::pair<const char*, const char*> glyphs[] = {
            {"SpeedButton1", "play"},    {"SpeedButton2", "stop"},   {"SpeedButton3", "pause"},
            {"SpeedButton5", "previous"}, {"SpeedButton8", "next"},  {"SpeedButton9", "info"},
            {"SpeedButton10", "help"},   {"SpeedButton11", "exit"},  {"SpeedButton4", "add"},
            {"SpeedButton6", "remove"},  {"SpeedButton7", "clear"},  {"SpeedButton13", "save"},
            {"SpeedButton14", "open"},
        };
        for (const auto& [button, glyph] : glyphs)
            QTest::newRow(button) << button << glyph << QPoint(3, 3) << QRect();
        // The time box's left end; the time and the sliders lie over the rest.
        QTest::newRow("Image1") << "Image1" << "banner" << QPoint(0, 0) << QRect(0, 0, 24, 36);
        QTest::newRow("Image2") << "Image2" << "logo" << QPoint(0, 0) << QRect();
    }
    void picturesAsDrawn()
    {
        QFETCH(QString, name);
        QFETCH(QString, picture);
        QFETCH(QPoint, at);
        QFETCH(QRect, part);
        FormFixture fixture;
        TForm1& form = fixture.form();
        form.show();
        const qreal scale = form.devicePixelRatioF();
        const QImage shot = form.grab().toImage();
        const QImage drawing = drawingAt(picture, scale);
        QCOMPARE(drawing.size(), drawingAt(picture, 1).size() * scale);

        QWidget* widget = control(form, name);
        QVERIFY(widget);
        const QPoint origin = widget->mapTo(&form, at) * scale;
        // A glyph's key colour is transparent and shows the button's face.
        const bool keyed = qobject_cast<TSpeedButton*>(widget) != nullptr;
        const QRgb key = drawing.pixel(0, drawing.height() - 1);
        const QRect compared = part.isNull() ? drawing.rect() : QRect(part.topLeft() * scale, part.size() * scale);
        int differing = 0;
        for (int y = compared.top(); y <= compared.bottom(); ++y)
            for (int x = compared.left(); x <= compared.right(); ++x) {
                const QRgb drawn = drawing.pixel(x, y);
                if (keyed && drawn == key)
                    continue;
                differing += shot.pixel(origin + QPoint(x, y)) != drawn;
            }
        QCOMPARE(differing, 0);
    }
};

QTEST_MAIN(TstWindowScale)
#include "tst_window_scale.moc"
