// Renders SVG pictures into the PNG files the program reads from its icons/
// folder, and the application picture also into app.ico.
//
//   render_pictures <output folder> <picture.svg>...
//
// A picture is drawn at the size its SVG declares.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

QImage render(QSvgRenderer &renderer, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        err << "usage: render_pictures <output folder> <picture.svg>...\n";
        return 2;
    }
    const QDir out(args.first());
    if (!QDir().mkpath(out.path())) {
        err << "cannot create " << out.path() << '\n';
        return 1;
    }
    for (const QString &svg : args.mid(1)) {
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) {
            err << "not a valid SVG picture: " << svg << '\n';
            return 1;
        }
        const QString name = QFileInfo(svg).completeBaseName();
        if (!render(renderer, renderer.defaultSize()).save(out.filePath(name + QStringLiteral(".png")))) {
            err << "cannot write " << out.filePath(name + QStringLiteral(".png")) << '\n';
            return 1;
        }
        if (name == QLatin1String("app") &&
            !render(renderer, QSize(256, 256)).save(out.filePath(QStringLiteral("app.ico")), "ICO")) {
            err << "cannot write " << out.filePath(QStringLiteral("app.ico")) << '\n';
            return 1;
        }
    }
    return 0;
}
