/*
 * Keeps a fixed table of styles, each with a name, a style-sheet resource and four colours, and
 * one active name that starts as the first entry. SetActiveStyle looks the name up and opens its
 * sheet. Only when both succeed does it record the name and apply the sheet to the application;
 * otherwise the previous style stays. The colour getters and ActiveStyleIsGlossy read the recorded
 * name. The colours fall back to the first entry if that name is not in the table.
 */
#include "ui/VisualStyles.h"

#include "ui/ShellPictures.h"

#include <QApplication>
#include <QFile>

namespace {

struct StyleEntry {
    const char* name;
    const char* sheet; // resource of the style sheet
    // Colours taken from the sheet; they change with it.
    QRgb window;     // the lists' background
    QRgb buttonFace; // the dialogs' background
    QRgb listText;   // the lists' text
    QRgb lime;       // lime where it reads, a darker green on light windows
};

constexpr StyleEntry kStyles[] = {
    {"Windows", ":/styles/windows.qss", 0xffffffff, 0xfff3f3f3, 0xff1b1b1b, 0xff007a00},
    {"Glossy", ":/styles/glossy.qss", 0xff0c213d, 0xff0a1c35, 0xffffffff, 0xff00ff00},
    {"Sky", ":/styles/sky.qss", 0xffffffff, 0xffe6f2fb, 0xff0b2a4a, 0xff007a00},
};

QString& Active() {
    static QString active = QString::fromLatin1(kStyles[0].name);
    return active;
}

const StyleEntry* Find(const QString& name) {
    for (const StyleEntry& entry : kStyles)
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

} // namespace

QStringList StyleNames() {
    QStringList names;
    for (const StyleEntry& entry : kStyles)
        names << QString::fromLatin1(entry.name);
    return names;
}

QString ActiveStyleName() {
    return Active();
}

bool SetActiveStyle(const QString& name) {
    const StyleEntry* entry = Find(name);
    if (entry == nullptr)
        return false;
    InitShellResources();
    QFile sheet(QString::fromLatin1(entry->sheet));
    if (!sheet.open(QIODevice::ReadOnly))
        return false;
    // The name is recorded before the application check, so without a QApplication instance the
    // style counts as active although no sheet was applied.
    Active() = name;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}

bool ActiveStyleIsGlossy() {
    return Active() == QLatin1String(kEstiloGlossy);
}

namespace {

const StyleEntry& ActiveEntry() {
    const StyleEntry* entry = Find(Active());
    // The first entry's colours stand in when the recorded name is not in the table.
    return entry != nullptr ? *entry : kStyles[0];
}

} // namespace

QColor ActiveStyleWindowColour() {
    return QColor::fromRgba(ActiveEntry().window);
}

QColor ActiveStyleButtonFaceColour() {
    return QColor::fromRgba(ActiveEntry().buttonFace);
}

QColor ActiveStyleListTextColour() {
    return QColor::fromRgba(ActiveEntry().listText);
}

QColor ActiveStyleLimeColour() {
    return QColor::fromRgba(ActiveEntry().lime);
}
