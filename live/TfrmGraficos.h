#pragma once

// The live chart screen: up to six parameters of the live parameter screen as live strip charts
// stacked top to bottom, and with more than one a unified chart below them on one time axis.
// Freezing lets the user read values with the cursor; restarting clears the charts.

#include "live/LiveScreen.h"

#include <QColor>
#include <QString>

#include <array>

class QPushButton;
class TgraficoFrame;
class TgraficoFrameUnificado;

struct TParamGrafico {
    int flag = 0;
    int codigo = 0;
    QString titulo;
    double liminf = 0;
    double limsup = 0;
    int precisao = 0;
    TgraficoFrame* grafico = nullptr;
    bool visualGraph = false;
};

class TfrmGraficos : public LiveScreen {
    Q_OBJECT
public:
    static constexpr int kSlots = 101;
    // The unified chart's channel colours, in channel order.
    static const std::array<QColor, 6> CanalCor;

    TfrmGraficos(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, QWidget* parent = nullptr);
    ~TfrmGraficos() override;

    void ClearParams();
    void AddParams(int codigo, const QString& titulo, double inf, double sup, int precisao,
                   bool vg);
    int ParamsCount() const;
    int ParamIndexOf(int PID) const;
    const TParamGrafico& Param(int i) const { return FParams.at(static_cast<std::size_t>(i)); }

    void btnCongelaGraficoClick();
    void btnReiniciaGraficoClick();

    QPushButton* btnCongelaGrafico = nullptr;
    QPushButton* btnReiniciaGrafico = nullptr;
    TgraficoFrameUnificado* gUnificado = nullptr;

    void ProcessaParams(const std::vector<TPIDResult>& values) override;

protected:
    void Start() override;
    void CloseSequence() override;
    void Retranslate() override;

private:
    void CreateCharts();
    void CreateUnified(int y);
    void FreeCharts();

    std::array<TParamGrafico, kSlots> FParams{};
};
