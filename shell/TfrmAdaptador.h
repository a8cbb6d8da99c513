#pragma once

// An adapter tile of the system page: the adapter's name and picture, "Programar VLM" and
// "Executar diagnóstico".

#include "shell/PageQueries.h"

#include <QFrame>
#include <QStringList>

class QLabel;
class QPushButton;

// What the recorder's programming step takes from an adapter tile.
struct TAdaptadorSelecao {
    int Tag = 0; // the tile's number, from 0
    QString titulo;
    QString adaptadorimagem;
    QString progMultiplex;
    quint16 codigoModeloDiag = 0;
    int cAdaptador = 0;
};
Q_DECLARE_METATYPE(TAdaptadorSelecao)

class TfrmAdaptador : public QFrame {
    Q_OBJECT
public:
    static constexpr QSize kSize{450, 462};

    explicit TfrmAdaptador(QWidget* parent = nullptr);
    // folders: where the adapter pictures are looked for, in order (AdaptadoresFolders()).
    void Setup(const TAdaptadorSelecao& selecao, const QString& nome, const QStringList& folders);
    const TAdaptadorSelecao& Selecao() const { return FSelecao; }
    bool PictureMissing() const { return FPictureMissing; }

    QLabel* Panel1 = nullptr;
    QLabel* img = nullptr;
    QPushButton* btnDiag = nullptr;
    QPushButton* btnExecutar = nullptr;

Q_SIGNALS:
    // "Programar VLM" (WM_APP+520).
    void ProgramarVLM(const TAdaptadorSelecao& selecao);
    // "Executar diagnóstico": opens the diagnosis screen for this adapter.
    void Diagnostico(const TAdaptadorSelecao& selecao);

private:
    void Traduz();
    TAdaptadorSelecao FSelecao;
    QString FNome;
    bool FPictureMissing = false;
};
