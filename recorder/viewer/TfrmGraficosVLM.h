#pragma once

// The recording viewer: one stored recording full screen, with the vehicle it belongs to, the
// faults the scanner logged with their times, and one chart tile per recorded parameter. The
// tiles are linked: zooming or scrolling one shows the same time span on all, moving one cursor
// moves every cursor to the same time, and a click on a fault row puts every cursor at the
// fault's time. All plots share one left margin, so that one time lies at one x on every tile.
//
// A recording is shown whatever is missing around it, with a notice line saying what: without its
// configuration the tiles are those of the parameter codes found in the records; without a usable
// catalogue the tiles are titled by parameter code, without limits, and faults are listed by code.

#include "recorder/RecordingConfig.h"
#include "recorder/RecordingReader.h"
#include "recorder/viewer/ViewerCatalogue.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QCPMarginGroup;
class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TFrame;
class TfrmTop;
class TgraficoFrame;

class TfrmGraficosVLM : public QDialog {
    Q_OBJECT
public:
    static constexpr int kScrollIncrement = 100;
    static constexpr int kTileGap = 5;
    static constexpr int kTileHeight = 316;

    explicit TfrmGraficosVLM(QWidget* parent = nullptr);
    ~TfrmGraficosVLM() override;

    // Set by the opener before showing: the recording's ".VLM" file.
    QString VLMFile;

    // From the catalogue row of the recorded system.
    int codigo_grupo_falhas = 0;
    int codigo_falhas_genericas = 0;
    int codigo_grupo_parametros = 0;
    int codigo_grupo_visualgraph = 0;

    // One tile per configuration slot; a slot without a parameter, or repeating the code of an
    // earlier slot, holds none.
    std::array<TgraficoFrame*, RecordingConfig::kSlots> Graficos{};

    // What the loading reads with: by default the run's catalogue (DM) and frame codec (Frame,
    // or a codec of the viewer's own when there is none).
    void SetCatalogue(const QSqlDatabase& catalogue) {
        fCatalogue = catalogue;
        fCatalogueSet = true;
    }
    void SetCodec(TFrame* codec) { fCodec = codec; }

    // Loads the recording, once (the show event runs it). False when the loading ended with an
    // error, which has been reported; the loading message is closed on every path.
    bool FormShow();
    bool Loaded() const { return fLoadStarted; }
    // What the reader reported about the recording read.
    const std::vector<SkippedStretch>& Skipped() const { return fSkipped; }
    bool TimeWentBackwards() const { return fTimeWentBackwards; }

    // Adds the batch's faults as rows of the fault list at its time.
    void processaFalhas(const FaultBatch& batch);
    // A click on the fault list: every cursor to the selected row's time.
    void LVFalhasClick();

    // Handlers of the tiles' messages; wParam names the sending tile, which already acted.
    void ZommIn(int wParam);
    void ZommOut(int wParam);
    void MoveLeft(int wParam);
    void MoveRigth(int wParam);
    void MoveCursor(int wParam, qint64 lParam);

    void btnBackClick();

    // The tiles in slot order.
    std::vector<TgraficoFrame*> Tiles() const;
    TgraficoFrame* Tile(int codigo) const;

    TfrmTop* frmTop = nullptr;
    QToolButton* btnBack = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblSistema = nullptr;
    QScrollArea* ScrollBox = nullptr;
    // What is missing around the recording, one line each; hidden when nothing is.
    QLabel* lblAviso = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Shape2 = nullptr;
    QTreeWidget* LVFalhas = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void Translate(int language);
    bool Carrega(QString* error);
    // Vehicle, parameters and fault texts of the recorded system; false with the reason when the
    // catalogue cannot be read.
    bool ReadCatalogue(const RecordingConfig& config, ParameterCatalogue* parameters,
                       QString* error);
    // Every tile's plot to the left margin the widest of them needs.
    void ShareLeftMargin(const TgraficoFrame* changed);
    TgraficoFrame* MakeTile(int codigo, const ParameterInfo& info, int language);
    void HandleTileMessage(int message, int wParam, qint64 lParam);
    // Every other tile takes the X range of the tile named by wParam.
    void LinkXRange(int wParam);
    // Every tile but `except` puts its cursor on its first point at or after x.
    void MoveCursorsTo(double x, const TgraficoFrame* except);
    void ShowWholeRecording();
    void SizeFaultColumns();
    void WheelScroll(int angleDelta);
    void ReportWarnings();
    void ShowNotices(const QStringList& lines);

    QSqlDatabase fCatalogue;
    bool fCatalogueSet = false;
    TFrame* fCodec = nullptr;
    std::unique_ptr<TFrame> fOwnCodec;
    FaultCatalogue fFaults;

    QWidget* fContent = nullptr;
    QVBoxLayout* fContentLayout = nullptr;
    bool fLoadStarted = false;
    bool fLoadOk = false;
    // Set while the viewer moves other tiles, whose own messages it then ignores.
    bool fLinking = false;
    // X of the first point of the recording (the start of the whole view).
    double fRecordingStart = 0;
    std::vector<SkippedStretch> fSkipped;
    RecordingEnd fEnd = RecordingEnd::EndOfData;
    // The tiles' left margins, held by the first tile's plot.
    QCPMarginGroup* fLeftMargins = nullptr;
    bool fTimeWentBackwards = false;
};
