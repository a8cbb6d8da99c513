#pragma once

// The live parameter screen: one value tile per parameter the diagnosis screen hands over, fed by
// the scanner's value stream. The user can freeze the display, mark up to six tiles and open
// them as live charts, or zoom one tile straight into a chart.

#include "live/LiveScreen.h"

#include <QString>

#include <array>

class QPushButton;
class TcontFrame;
class TfrmGraficos;

struct TParamContinuo {
    int flag = 0;
    int codigo = 0;
    QString titulo;
    double liminf = 0;
    double limsup = 0;
    TcontFrame* continuo = nullptr;
    bool visualGraph = false;
};

class TfrmContinuo : public LiveScreen {
    Q_OBJECT
public:
    static constexpr int kSlots = 1025;
    static constexpr int kMaxCharts = 6;

    TfrmContinuo(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, QWidget* parent = nullptr);
    ~TfrmContinuo() override;

    // Entry: cleared, then filled, then shown modally.
    void ClearAllParams();
    void AddParamContinuo(int codigo, const QString& titulo, double inf, double sup, bool vg);
    int ParamCount() const;
    int ParamIndexOf(int PID) const;
    int GraficosCount() const;
    const TParamContinuo& Param(int i) const {
        return FParamContinuo.at(static_cast<std::size_t>(i));
    }

    bool Freeze() const { return FFreeze; }
    void SetFreeze(bool value);

    void btnGraficosClick();
    void btnCongelarClick();
    // A tile's zoom: that tile alone is charted.
    void ZoomClick(int idx);

    QPushButton* btnGraficos = nullptr;
    QPushButton* btnCongelar = nullptr;
    QTimer* tmrUpdate = nullptr;
    // The chart screen of the visit in progress, if any.
    TfrmGraficos* frmGraficos = nullptr;

    void ProcessaParams(const std::vector<TPIDResult>& values) override;

protected:
    void Start() override;
    void CloseSequence() override;
    void Retranslate() override;

private:
    void CreateTiles();
    void FreeTiles();
    // Adds every slot's parameter to the stream again; refused ones show they are unavailable.
    void RequestParams(bool clearMarks);
    void ChartVisit();
    void ShowStatus(TcontFrame* tile, double v);
    void tmrUpdateTimer();

    std::array<TParamContinuo, kSlots> FParamContinuo{};
    bool FFreeze = true;
    bool FVisitAsked = false;
};
