#pragma once

// Writes a large synthetic catalogue with the program's schema, for benchmarks.

#include <QString>

struct CatalogueSize {
    int makes = 150;
    int models = 10000;
    int associations = 100000; // systems of models
    int systems = 500;
    int faultGroups = 1000;
    int faults = 300000; // rows of "falhas", each with its text in three languages
};

// The fault group and code of one of the generated faults, for look-ups that hit.
struct GeneratedFault {
    int grupo;
    int codigo;
};
GeneratedFault GeneratedFaultAt(const CatalogueSize& size, int index);

// Creates the file (which must not exist) from the schema file's statements and fills it.
bool GenerateCatalogue(const QString& path, const QString& schemaPath, const CatalogueSize& size,
                       QString* error = nullptr);
