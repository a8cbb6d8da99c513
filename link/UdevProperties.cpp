/*
 * Turns a device event's property map into a UsbDeviceEvent, normalising the ids so they compare
 * as plain text. The ids come from ID_VENDOR_ID and ID_MODEL_ID, then from the ID_USB_ keys, then
 * from the PRODUCT triple. The event is dropped when the action is neither add nor remove, or when
 * no id pair can be read.
 */
#include "link/UdevProperties.h"

namespace {

// One to four hexadecimal digits, as four upper-case digits; empty when malformed.
QString NormaliseId(const QString& text) {
    // For example, " 4d8" trims to "4d8" and becomes "04D8". "12345" fails the length check, and
    // "zz" fails the number conversion.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return {};
    bool ok = false;
    const uint value = t.toUInt(&ok, 16);
    if (!ok)
        return {};
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString FirstId(const UdevProperties& props, const char* key, const char* fallbackKey) {
    QString id = NormaliseId(props.value(QLatin1String(key)));
    if (id.isEmpty())
        id = NormaliseId(props.value(QLatin1String(fallbackKey)));
    return id;
}

} // namespace

std::optional<UsbDeviceEvent> ParseUdevProperties(const UdevProperties& props) {
    UsbDeviceEvent ev;
    const QString action = props.value(QStringLiteral("ACTION"));
    if (action == QLatin1String("add"))
        ev.action = UsbDeviceEvent::Action::Added;
    else if (action == QLatin1String("remove"))
        ev.action = UsbDeviceEvent::Action::Removed;
    else
        return std::nullopt;

    ev.vendorId = FirstId(props, "ID_VENDOR_ID", "ID_USB_VENDOR_ID");
    ev.productId = FirstId(props, "ID_MODEL_ID", "ID_USB_MODEL_ID");
    // PRODUCT is used when either id is missing, and then it replaces both: "4d8/a/100" gives 04D8
    // and 000A. With fewer than two parts the ids stay as they were, and the check below rejects
    // the event.
    if (ev.vendorId.isEmpty() || ev.productId.isEmpty()) {
        // PRODUCT is "vendor/product/release" in unpadded hexadecimal.
        const QStringList product = props.value(QStringLiteral("PRODUCT")).split(QLatin1Char('/'));
        if (product.size() >= 2) {
            ev.vendorId = NormaliseId(product[0]);
            ev.productId = NormaliseId(product[1]);
        }
    }
    if (ev.vendorId.isEmpty() || ev.productId.isEmpty())
        return std::nullopt;

    // DEVNAME comes first, then each DEVLINKS entry split on blanks. IsOpenPort compares these
    // nodes with the open port and its target.
    const QString devName = props.value(QStringLiteral("DEVNAME"));
    if (!devName.isEmpty())
        ev.deviceNodes.append(devName);
    ev.deviceNodes.append(
        props.value(QStringLiteral("DEVLINKS")).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return ev;
}
