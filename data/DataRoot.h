#pragma once

// Where the program keeps its files. The user's own files (the settings file, "theme.ini", the
// usage log in "log", the recordings in "VLM", the single-copy lock) live in the data root only.
// The catalogue ("db") and the adapter pictures ("adaptadores") are looked up file by file in
// the data root first, then beside the program, where the build and an installation put them.

#include <QString>
#include <QStringList>

// MOTRIX3_HOME when set; otherwise the user's application data folder. Nothing is created here.
QString DataRoot();
// The executable's folder.
QString ProgramFolder();

QString LogFolder(); // DataRoot()/log
QString VlmFolder(); // DataRoot()/VLM

// Where read-only data is looked for, in order: DataRoot(), then ProgramFolder() (once when they
// are the same folder).
QStringList DataFileFolders();
// The first of folders that holds relativePath as a file, joined with it; the first folder's
// path when none does.
QString FirstHolding(const QStringList& folders, const QString& relativePath);
// DataFileFolders(), each with "adaptadores" below it.
QStringList AdaptadoresFolders();

// The files.
QString SettingsFilePath();  // DataRoot()/Motrix3.dat
QString CatalogueFilePath(); // db/catalogo.db, the first found in DataFileFolders()
QString UsageLogFilePath();  // LogFolder()/uso.db

inline constexpr const char* kSettingsFileName = "Motrix3.dat";
inline constexpr const char* kCatalogueFileName = "catalogo.db";
inline constexpr const char* kUsageLogFileName = "uso.db";

// True when name is a bare file name made only of letters, digits, '_', '-', '.' and ' ',
// not "." or "..": what may be joined to a folder when the name comes from outside text.
bool IsBareFileName(const QString& name);
