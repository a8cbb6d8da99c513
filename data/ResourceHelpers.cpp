/*
 * Reads PNG pictures from the program's compiled-in Qt resource, registering that resource at most
 * once per process. It also builds the names of themed picture variants and reports the version
 * set in the build.
 */
#include "data/ResourceHelpers.h"

#include "motrix3_version.h"

#include <QLabel>

#include <mutex>

QString ImageNameSuffix;

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitResourcesOnce() {
    Q_INIT_RESOURCE(motrix3);
}

void InitMotrix3Resources() {
    // call_once makes the registration happen a single time, even when several threads load
    // pictures first.
    static std::once_flag once;
    std::call_once(once, InitResourcesOnce);
}

QPixmap PngResource(const QString& name) {
    InitMotrix3Resources();
    QPixmap pixmap;
    // Example: "mtError" loads ":/img/mtError.png"; a missing resource leaves the pixmap null.
    pixmap.load(QStringLiteral(":/img/%1.png").arg(name), "PNG");
    return pixmap;
}

bool LoadPngResource(QLabel* image, const QString& name) {
    const QPixmap pixmap = PngResource(name);
    if (image == nullptr)
        return false;
    // Setting a null pixmap empties the label, so a missing picture clears what it showed.
    image->setPixmap(pixmap);
    image->update();
    return !pixmap.isNull();
}

QString ThemedPngName(const QString& base, bool glossy) {
    // A trailing underscore selects the lowercase letter, any other base the uppercase one.
    if (base.endsWith(QLatin1Char('_')))
        return base + (glossy ? QLatin1Char('w') : QLatin1Char('b'));
    return base + (glossy ? QLatin1Char('W') : QLatin1Char('B'));
}

QString GetVersionInfoValue(const QString& Key) {
    if (Key == QLatin1String("FileVersion") || Key == QLatin1String("ProductVersion"))
        return QStringLiteral(MOTRIX3_VERSION_STRING);
    return {};
}
