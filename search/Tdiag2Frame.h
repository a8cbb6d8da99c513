#pragma once

// One searched system's result panel: the system's name with a pending or answered picture and
// the lines the search adds under it, the fault tree with its header, and the "Executar" button.

#include <QFrame>
#include <QString>

#include <cstdint>

class QPushButton;
class QTreeWidget;
class QWidget;

class Tdiag2Frame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1135;
    static constexpr int kDesignHeight = 170;
    static constexpr int kPanel1Width = 158;
    // StateImage's pictures, also kept in a tree item's Qt::UserRole.
    static constexpr int kAnswered = 0;
    static constexpr int kPending = 1;

    explicit Tdiag2Frame(QWidget* parent = nullptr);

    void sInit(const QString& nome);
    void sAdd(const QString& s);
    void sStatus(bool b);
    void fInit(int i);
    void fAdd(const QString& cod, const QString& desc);
    void btnClick();

    // Inputs of a diagnosis of the system.
    int id_empresa = 0, id_montadora = 0, id_grupomodelo = 0, id_modelo = 0, id_sistema = 0,
        cAdaptador = 0, idx = 0;
    std::uint16_t codigoModeloDiag = 0;
    QString progMultiplex, titulo, adaptadorimagem, otto_ou_diesel;
    QString lblSistema;

    QWidget* Panel1 = nullptr;
    QPushButton* btn = nullptr;
    QTreeWidget* TV = nullptr;
    QTreeWidget* TVF = nullptr;

Q_SIGNALS:
    // The button (the search screen's message 522) with the panel's idx.
    void diagClick(int idx);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FrameResize();
    void SetStateImage(int image);
};
