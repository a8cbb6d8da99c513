/*
 * Returns the settings pass phrase: the environment's MOTRIX3_SETTINGS_KEY when it is set and not
 * empty, otherwise the phrase compiled into the build.
 */
#include "data/BlowfishEcb.h"

#ifndef MOTRIX3_SETTINGS_PASSPHRASE
#error "MOTRIX3_SETTINGS_PASSPHRASE must be defined by the build"
#endif

QByteArray SettingsPassPhrase() {
    const QByteArray fromEnvironment = qgetenv("MOTRIX3_SETTINGS_KEY");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QByteArrayLiteral(MOTRIX3_SETTINGS_PASSPHRASE);
}
