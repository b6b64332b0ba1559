// Draws the program's pictures and writes them as PNG files into the folder
// given as the first argument; with a second folder, also the glyphs with
// their key colour made transparent, for the help page. Each picture is
// drawn twice: at its size, and at twice its size as NAME@2x for screens
// scaled by 2. Run resources/draw/regenerate to rebuild them.
//
// Glyphs are 24 x 24 pixel art on a key colour that the buttons treat as
// transparent (the colour of the bottom-left pixel): magenta, or white for
// the pause glyph. They are drawn without antialiasing, so no edge blends
// into the key colour. The drawing at twice the size follows the same
// shapes on a grid of half pixels.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

const QColor kMagenta(255, 0, 255);
const QColor kWhite(255, 255, 255);

QString outDir;
QString helpDir;

// NAME.EXT at scale 1, NAME@2x.EXT at scale 2.
QString scaledName(const QString& name, int scale)
{
    if (scale == 1)
        return name;
    const int dot = name.lastIndexOf(u'.');
    return name.left(dot) + QStringLiteral("@%1x").arg(scale) + name.mid(dot);
}

void save(const QImage& image, const QString& name, int scale = 1)
{
    const QString path = outDir + "/" + scaledName(name, scale);
    if (!image.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QImage canvas(int w, int h, const QColor& ground)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ground);
    return image;
}

void glyph(const QString& name, const std::function<void(QPainter&)>& draw, const QColor& key = kMagenta)
{
    for (int scale : {1, 2}) {
        QImage image = canvas(24 * scale, 24 * scale, key);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.scale(scale, scale);
        draw(p);
        p.end();
        save(image, name, scale);
        if (!helpDir.isEmpty()) {
            QImage clear = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < clear.height(); ++y)
                for (int x = 0; x < clear.width(); ++x)
                    if (clear.pixelColor(x, y) == key)
                        clear.setPixelColor(x, y, Qt::transparent);
            clear.save(helpDir + "/" + scaledName(name, scale));
        }
    }
}

// A filled square of 20 x 20 at 2,2 with a darker 1-pixel frame, optionally
// with its corners clipped.
void square(QPainter& p, const QColor& fill, bool clipped = false)
{
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    if (clipped) {
        const QPolygon shape({{4, 2}, {19, 2}, {21, 4}, {21, 19}, {19, 21}, {4, 21}, {2, 19}, {2, 4}});
        p.drawPolygon(shape);
    } else {
        p.drawRect(2, 2, 19, 19);
    }
    // A lighter top-left edge gives the face some depth.
    p.setPen(fill.lighter(140));
    p.drawLine(clipped ? 4 : 3, 3, 19, 3);
    p.drawLine(3, clipped ? 4 : 3, 3, 19);
}

void triangle(QPainter& p, const QPolygon& points, const QColor& colour = kWhite)
{
    p.setPen(colour);
    p.setBrush(colour);
    p.drawPolygon(points);
}

void drawGlyphs()
{
    glyph("play.png", [](QPainter& p) {
        square(p, QColor(0, 150, 0), true);
        triangle(p, QPolygon({{8, 6}, {17, 11}, {17, 12}, {8, 17}}));
    });
    glyph("pause.png", [](QPainter& p) {
        for (int left : {4, 15}) {
            p.fillRect(left, 3, 4, 18, QColor(0, 0, 255));
            p.fillRect(left + 4, 3, 1, 18, QColor(0, 128, 128));
        }
    }, kWhite);
    glyph("previous.png", [](QPainter& p) {
        square(p, QColor(90, 170, 255));
        p.fillRect(6, 6, 3, 12, kWhite);
        triangle(p, QPolygon({{9, 11}, {9, 12}, {17, 17}, {17, 6}}));
    });
    glyph("next.png", [](QPainter& p) {
        square(p, QColor(90, 170, 255));
        p.fillRect(15, 6, 3, 12, kWhite);
        triangle(p, QPolygon({{6, 6}, {6, 17}, {14, 12}, {14, 11}}));
    });
    glyph("stop.png", [](QPainter& p) {
        square(p, QColor(255, 140, 0));
        p.setPen(QPen(kWhite, 3, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(7, 7, 16, 16);
        p.drawLine(16, 7, 7, 16);
    });
    glyph("help.png", [](QPainter& p) {
        const QPolygon diamond({{11, 0}, {12, 0}, {23, 11}, {23, 12}, {12, 23}, {11, 23}, {0, 12}, {0, 11}});
        p.setPen(kWhite);
        p.setBrush(kWhite);
        p.drawPolygon(diamond);
        p.setPen(QColor(0, 0, 140));
        p.setBrush(QColor(0, 0, 140));
        p.drawPolygon(QPolygon({{11, 2}, {12, 2}, {21, 11}, {21, 12}, {12, 21}, {11, 21}, {2, 12}, {2, 11}}));
        p.fillRect(11, 6, 2, 2, kWhite);   // the dot
        p.fillRect(11, 9, 2, 8, kWhite);   // the stem
        p.fillRect(10, 9, 1, 1, kWhite);   // its serif
        p.fillRect(10, 16, 4, 1, kWhite);  // its foot
    });
    glyph("info.png", [](QPainter& p) {
        p.setPen(QColor(120, 120, 120));
        p.setBrush(QColor(215, 215, 215));
        p.drawRect(1, 3, 21, 17);
        const int bars[] = {1, 0, 2, 1, 0, 1, 1, 0, 2, 0, 1, 2, 0, 1};
        int x = 4;
        for (int width : bars) {
            if (width > 0)
                p.fillRect(x, 5, width, 9, Qt::black);
            x += width > 0 ? width : 1;
        }
        QFont digits("Liberation Sans");
        digits.setPixelSize(6);
        p.setFont(digits);
        p.setPen(Qt::black);
        p.drawText(QRect(3, 14, 18, 6), Qt::AlignCenter, "1234");
    });
    glyph("exit.png", [](QPainter& p) {
        p.fillRect(4, 1, 16, 22, QColor(150, 150, 150));  // the frame
        p.fillRect(6, 3, 12, 20, QColor(120, 190, 255));   // sky through the doorway
        p.fillRect(6, 17, 12, 6, QColor(0, 160, 0));       // land
        p.setPen(kWhite);
        p.setBrush(kWhite);
        p.drawEllipse(11, 6, 5, 3);                        // a cloud
        p.drawEllipse(13, 5, 3, 3);
        // The door, opened towards the viewer on its left hinge.
        p.setPen(QColor(0, 0, 120));
        p.setBrush(QColor(30, 60, 200));
        p.drawPolygon(QPolygon({{6, 3}, {11, 5}, {11, 23}, {6, 22}}));
        p.fillRect(9, 13, 1, 2, QColor(255, 220, 0));      // the knob
    });
    glyph("add.png", [](QPainter& p) {
        square(p, QColor(220, 0, 0));
        p.fillRect(10, 6, 4, 12, kWhite);
        p.fillRect(6, 10, 12, 4, kWhite);
    });
    glyph("remove.png", [](QPainter& p) {
        square(p, QColor(220, 0, 0));
        p.fillRect(6, 10, 12, 4, kWhite);
    });
    glyph("clear.png", [](QPainter& p) {
        p.setPen(QPen(QColor(220, 0, 0), 5, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(5, 5, 18, 18);
        p.drawLine(18, 5, 5, 18);
    });
    glyph("save.png", [](QPainter& p) {
        p.setPen(QColor(40, 20, 110));
        p.setBrush(QColor(100, 70, 210));
        p.drawPolygon(QPolygon({{2, 2}, {19, 2}, {21, 4}, {21, 21}, {2, 21}}));
        p.fillRect(5, 3, 14, 8, kWhite);                 // the label
        p.fillRect(6, 5, 12, 1, QColor(170, 170, 170));  // its lines
        p.fillRect(6, 8, 12, 1, QColor(170, 170, 170));
        p.fillRect(7, 14, 10, 7, QColor(40, 40, 60));    // the shutter
        p.fillRect(13, 15, 2, 5, QColor(160, 160, 180));
    });
    glyph("open.png", [](QPainter& p) {
        p.setPen(QColor(150, 120, 30));
        p.setBrush(QColor(235, 205, 110));
        p.drawPolygon(QPolygon({{1, 8}, {7, 8}, {9, 10}, {17, 10}, {17, 21}, {1, 21}}));  // back
        p.setBrush(QColor(255, 235, 150));
        p.drawPolygon(QPolygon({{4, 13}, {21, 13}, {17, 21}, {1, 21}}));                 // open front
        // A green arrow bending down into the folder from the upper right.
        p.setPen(QPen(QColor(0, 150, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRect(11, 2, 10, 12), 0 * 16, 120 * 16);
        p.drawLine(21, 8, 21, 9);
        p.setPen(QColor(0, 150, 0));
        p.setBrush(QColor(0, 150, 0));
        p.drawPolygon(QPolygon({{18, 9}, {23, 9}, {20, 13}}));
    });
}

void drawBanner(int scale)
{
    QImage image = canvas(313 * scale, 97 * scale, Qt::black);
    QPainter p(&image);
    p.scale(scale, scale);
    // The time box: x 4 to 96, y 5 to 24, corners clipped by 2 pixels.
    const QPolygon box({{6, 5}, {94, 5}, {96, 7}, {96, 22}, {94, 24}, {6, 24}, {4, 22}, {4, 7}});
    p.setPen(QColor(0, 0, 255));
    p.setBrush(QColor(160, 0, 0));
    p.drawPolygon(box);
    // The title bar: x 105 to 304, y 5 to 24.
    p.fillRect(QRect(QPoint(105, 5), QPoint(304, 24)), QColor(0, 0, 255));
    p.end();
    save(image, "banner.png", scale);
}

void drawLogo(int scale)
{
    QImage image = canvas(50 * scale, 50 * scale, Qt::black);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(QColor(255, 0, 0), 1.2));
    p.drawEllipse(QRectF(2.5, 2.5, 45, 45));
    QFont serif("Liberation Serif");
    serif.setPixelSize(24);
    serif.setItalic(true);
    serif.setBold(true);
    p.setFont(serif);
    p.setPen(QColor(255, 0, 0));
    p.drawText(QRect(7, 6, 24, 24), Qt::AlignCenter, "K");
    p.drawText(QRect(20, 20, 24, 24), Qt::AlignCenter, "S");
    p.end();
    save(image, "logo.png", scale);
}

// The window icon: a dark disc crossed by golden arcs, with a white sweep
// at the lower left, on a light blue ground.
QImage swirl(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor(170, 210, 250));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 25, 60));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 180, 30), 2.2));
    p.drawArc(QRectF(7, 5, 22, 22), 30 * 16, 200 * 16);
    p.drawArc(QRectF(4, 8, 18, 18), 200 * 16, 170 * 16);
    p.setPen(QPen(QColor(250, 210, 80), 1.4));
    p.drawArc(QRectF(10, 10, 12, 12), 90 * 16, 220 * 16);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(2, 10, 22, 20), 190 * 16, 70 * 16);
    return image;
}

// The program icon: an open wooden chest with golden light bursting out,
// on black.
QImage chest(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);
    QRadialGradient glow(QPointF(24, 22), 22);
    glow.setColorAt(0, QColor(255, 250, 200));
    glow.setColorAt(0.4, QColor(255, 200, 40, 220));
    glow.setColorAt(1, QColor(255, 160, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawPolygon(QPolygonF({{24, 24}, {2, 2}, {14, 2}, {24, 14}, {34, 2}, {46, 2}, {46, 12}}));
    p.drawEllipse(QPointF(24, 22), 16, 10);
    const QColor wood(140, 80, 30), dark(80, 40, 10), gold(230, 180, 40);
    // The lid, tilted back.
    p.setBrush(wood);
    p.setPen(QPen(dark, 1.2));
    p.drawPolygon(QPolygonF({{8, 22}, {12, 10}, {36, 10}, {40, 22}}));
    // The body.
    p.drawRect(QRectF(7, 24, 34, 18));
    p.setBrush(QColor(255, 220, 80));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(8, 22, 32, 3));  // gold inside the rim
    p.setPen(QPen(gold, 2));
    p.drawLine(QPointF(7, 31), QPointF(41, 31));
    p.drawLine(QPointF(15, 24), QPointF(15, 42));
    p.drawLine(QPointF(33, 24), QPointF(33, 42));
    p.setBrush(gold);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(22, 28, 4, 6));  // the lock
    return image;
}

// The help window's icon: a grey claw hammer lying diagonally on a raised
// grey square.
QImage hammer(int scale)
{
    QImage image(32 * scale, 32 * scale, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.fillRect(2, 2, 28, 28, QColor(192, 192, 192));
    p.fillRect(2, 2, 28, 1, Qt::white);
    p.fillRect(2, 2, 1, 28, Qt::white);
    p.fillRect(2, 29, 28, 1, QColor(64, 64, 64));
    p.fillRect(29, 2, 1, 28, QColor(64, 64, 64));
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(16, 16);
    p.rotate(-45);
    p.setBrush(QColor(110, 110, 110));
    p.drawRoundedRect(QRectF(-2, -4, 4, 16), 1, 1);  // the handle
    p.setBrush(QColor(70, 70, 75));
    p.drawRect(QRectF(-7, -9, 11, 5));               // the head
    QPainterPath claw;
    claw.moveTo(4, -9);
    claw.cubicTo(8, -9, 10, -6, 10, -2);
    claw.lineTo(8, -3);
    claw.cubicTo(8, -5, 6, -4, 4, -4);
    claw.closeSubpath();
    p.drawPath(claw);
    return image;
}

// The About box's picture: a shark swimming to the right through turquoise
// water, seen from the side.
QImage shark(int scale)
{
    QImage image(64 * scale, 64 * scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(0, 0, 0, 64);
    water.setColorAt(0, QColor(90, 220, 215));
    water.setColorAt(1, QColor(0, 120, 140));
    p.fillRect(image.rect(), water);
    p.setPen(QPen(QColor(200, 255, 250, 120), 1));
    for (int y : {8, 14, 52})
        p.drawLine(QPointF(0, y), QPointF(64, y + 3));
    QPainterPath body;
    body.moveTo(60, 33);                             // the snout
    body.cubicTo(52, 24, 30, 24, 16, 30);            // the back
    body.lineTo(6, 20);                              // upper tail lobe
    body.lineTo(10, 33);
    body.lineTo(5, 43);                              // lower tail lobe
    body.lineTo(16, 35);
    body.cubicTo(30, 41, 50, 41, 60, 33);            // the belly
    p.setPen(QPen(QColor(40, 60, 70), 0.8));
    QLinearGradient skin(0, 24, 0, 42);
    skin.setColorAt(0, QColor(95, 110, 120));
    skin.setColorAt(0.55, QColor(150, 160, 165));
    skin.setColorAt(1, QColor(235, 235, 230));
    p.setBrush(skin);
    p.drawPath(body);
    p.setBrush(QColor(95, 110, 120));
    p.drawPolygon(QPolygonF({{34, 26.5}, {30, 15}, {42, 26}}));   // dorsal fin
    p.drawPolygon(QPolygonF({{40, 37}, {34, 46}, {46, 37.5}}));   // pectoral fin
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(53, 31), 1.2, 1.2);                    // the eye
    p.setPen(QPen(QColor(60, 70, 75), 0.7));
    for (int x : {46, 44, 42})
        p.drawLine(QPointF(x, 30), QPointF(x - 1, 35));          // gills
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_pictures OUTPUT_FOLDER [HELP_PICTURES_FOLDER]\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    if (argc > 2)
        helpDir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outDir);
    drawGlyphs();
    for (int scale : {1, 2}) {
        drawBanner(scale);
        drawLogo(scale);
        if (!helpDir.isEmpty())
            QFile::copy(outDir + "/" + scaledName("logo.png", scale), helpDir + "/" + scaledName("logo.png", scale));
        for (int size : {16, 32})
            save(swirl(size * scale), QString("window-icon-%1.png").arg(size), scale);
        save(hammer(scale), "help-icon.png", scale);
        // A baseline JPEG with three colour components, as the box has
        // always shown.
        shark(scale).save(outDir + "/" + scaledName("about.jpg", scale), "JPEG", 90);
    }
    // The window's icons, and the launcher's in the desktop's usual sizes.
    for (int size : {16, 32, 48, 64, 128, 256})
        save(chest(size), QString("program-icon-%1.png").arg(size));
    return 0;
}
