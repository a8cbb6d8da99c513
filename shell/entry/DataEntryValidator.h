#pragma once

// What the data-entry field accepts: one character class, upper-cased, at most a given length.

#include <QValidator>

// Character classes of the data-entry dialog (TipoEntradaDados); any other value means
// hexadecimal digits.
enum TipoEntrada : int {
    teAlfanumerico = 2, // letters and digits
    teNumerico = 99,    // digits only
    teHexadecimal = 16,
};

// The character as the field keeps it (a to z become capitals), or a null QChar when the class
// discards it.
QChar DataEntryChar(QChar c, int tipoEntradaDados);

// Applied to every change of the field, typed, pasted or sent by the on-screen keys: characters
// outside the class are dropped, letters upper-cased, and when the text is too long the
// characters just inserted (those before the caret) are cut, so a paste fills the room left.
// Acceptable only at exactly the required length.
class DataEntryValidator : public QValidator {
public:
    explicit DataEntryValidator(QObject* parent = nullptr) : QValidator(parent) {}

    void SetTipo(int tipoEntradaDados) { FTipo = tipoEntradaDados; }
    void SetTamanho(int tamanhoDados) { FTamanho = tamanhoDados < 0 ? 0 : tamanhoDados; }
    int Tamanho() const { return FTamanho; }

    State validate(QString& input, int& pos) const override;

private:
    int FTipo = teAlfanumerico;
    int FTamanho = 0;
};
