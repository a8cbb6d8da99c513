#pragma once

// Qt's own dialog button and caption texts, replaced by the program's wording per language.

#include <QTranslator>

class StandardDialogTranslator : public QTranslator {
    Q_OBJECT
public:
    explicit StandardDialogTranslator(QObject* parent = nullptr);

    // 1 to 3; any other language replaces nothing.
    void SetLanguage(int language);
    int Language() const { return FLanguage; }

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;

private:
    int FLanguage = 0;
};
