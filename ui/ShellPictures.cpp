/*
 * Loads the shell's pictures. ShellPng first registers the shell resource, once per process.
 * Button pictures choose their name by the active style and get a dimmed disabled variant.
 * Connector and adapter pictures fall back to a placeholder, and report through an optional flag
 * whether they did.
 */
#include "ui/ShellPictures.h"

#include "data/DataRoot.h"
#include "data/ResourceHelpers.h"
#include "ui/VisualStyles.h"

#include <QAbstractButton>
#include <QDir>
#include <QIcon>
#include <QPainter>

#include <mutex>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitShellResourcesOnce() {
    Q_INIT_RESOURCE(shell);
}

void InitShellResources() {
    static std::once_flag once;
    // call_once registers the resource once, even when several threads ask for pictures first.
    std::call_once(once, InitShellResourcesOnce);
}

QPixmap ShellPng(const QString& name) {
    InitShellResources();
    return PngResource(name);
}

QPixmap ThemedButtonPng(const QString& base) {
    return ShellPng(ThemedPngName(base, ActiveStyleIsGlossy()));
}

namespace {

// The style's own greying leaves a white picture white, so a disabled picture is dimmed instead.
QPixmap Dimmed(const QPixmap& picture) {
    // Same size and pixel ratio, transparent, with the picture drawn at 35% opacity.
    QPixmap dimmed(picture.size());
    dimmed.setDevicePixelRatio(picture.devicePixelRatio());
    dimmed.fill(Qt::transparent);
    QPainter painter(&dimmed);
    painter.setOpacity(0.35);
    painter.drawPixmap(0, 0, picture);
    return dimmed;
}

} // namespace

void LoadThemedButton(QAbstractButton* button, const QString& base) {
    const QPixmap picture = ThemedButtonPng(base);
    QIcon icon(picture);
    if (!picture.isNull())
        icon.addPixmap(Dimmed(picture), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(picture.size());
}

QPixmap PlaceholderPng() {
    return ShellPng(QStringLiteral("semImagem"));
}

namespace {

QPixmap OrPlaceholder(const QPixmap& picture, bool* missing) {
    // missing is optional; when given, it tells whether the placeholder was used.
    if (missing != nullptr)
        *missing = picture.isNull();
    return picture.isNull() ? PlaceholderPng() : picture;
}

} // namespace

QPixmap ConnectorPicture(const QString& code, bool* missing) {
    const QString name = QStringLiteral("loc_gen_") + code;
    // Names that IsBareFileName rejects, or that contain a dot, get the placeholder without any
    // load.
    if (!IsBareFileName(name) || name.contains(QLatin1Char('.')))
        return OrPlaceholder({}, missing);
    return OrPlaceholder(ShellPng(name), missing);
}

QPixmap AdapterPicture(const QStringList& folders, const QString& fileName, bool* missing) {
    // An empty file name means obd.png.
    const QString name = fileName.isEmpty() ? QStringLiteral("obd.png") : fileName;
    if (!IsBareFileName(name) || folders.isEmpty())
        return OrPlaceholder({}, missing);
    QPixmap picture;
    // A failed load leaves picture null, which yields the placeholder.
    picture.load(FirstHolding(folders, name));
    return OrPlaceholder(picture, missing);
}
