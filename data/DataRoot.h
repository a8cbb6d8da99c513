#pragma once

// Where the program keeps its files: the settings file, "theme.ini" and the folders
// "db", "log", "VLM" and "adaptadores".

#include <QString>

// MOTRIX3_HOME when set; otherwise the executable's folder when it is writable; otherwise the
// user's application data folder (created when missing).
QString DataRoot();

QString DbFolder();          // DataRoot()/db
QString LogFolder();         // DataRoot()/log
QString VlmFolder();         // DataRoot()/VLM
QString AdaptadoresFolder(); // DataRoot()/adaptadores

// The files inside those folders.
QString SettingsFilePath();  // DataRoot()/Motrix3.dat
QString CatalogueFilePath(); // DbFolder()/catalogo.db
QString UsageLogFilePath();  // LogFolder()/uso.db

inline constexpr const char* kSettingsFileName = "Motrix3.dat";
inline constexpr const char* kCatalogueFileName = "catalogo.db";
inline constexpr const char* kUsageLogFileName = "uso.db";

// True when name is a bare file name made only of letters, digits, '_', '-', '.' and ' ',
// not "." or "..": what may be joined to a folder when the name comes from outside text.
bool IsBareFileName(const QString& name);
