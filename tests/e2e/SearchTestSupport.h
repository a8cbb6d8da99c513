#pragma once

// The automatic search screen against the simulator, on the diagnosis tests' footing (demo
// catalogue, usage log, settings, scripted presenter, the simulator's port), with short bounds.

#include "DiagnosisTestSupport.h"
#include "LineMark.h"

#include "link/FrameCommands.h"
#include "search/Tdiag2Frame.h"
#include "search/TfrmDiag2.h"
#include "search/TfrmDiagStatus.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <vector>

namespace searchtest {

using diagtest::SpinUntil;

inline SearchTimeouts ShortSearchTimeouts() {
    SearchTimeouts t;
    t.PortAttemptPauseMs = 20;
    // Far above a reset's round trip on a busy machine: a late answer would cost a second reset.
    t.ResetMs = 1000;
    t.ResetTries = 3;
    t.IdentifyMs = 800;
    t.AdapterMs = 800;
    t.ProgrammeAckMs = 800;
    t.ProgrammeLoadMs = 400;
    t.ProgrammeBoundMs = 1500;
    t.VersionMs = 800;
    t.BusyPauseMs = 50;
    t.VersionBoundMs = 3000;
    t.ModelMs = 600;
    t.ModelTries = 2;
    t.LinkReadMs = 600;
    t.LinkAckBoundMs = 1200;
    t.ReportSec = 1.5;
    t.ListenBoundMs = 3000;
    t.SliceMs = 50;
    t.FailureMessageMs = 50;
    return t;
}

// Model 2101 (VW Polo): Bosch ME 7.9.10 (102) and the automatic transmission (104).
inline TBuscaAutomatica Polo(QList<int> systems = {102, 104}) {
    TBuscaAutomatica e;
    e.Titulo = QStringLiteral("Volkswagen > Polo > 200 TSI");
    e.Tipo = QStringLiteral("IJ");
    e.id_montadora = 3;
    e.id_grupomodelo = 21;
    e.id_modelo = 2101;
    e.id_sistema = systems;
    for (int s : systems)
        e.sistema.append(QStringLiteral("Sistema %1").arg(s));
    return e;
}

inline TBuscaAutomatica Model(int modelo, QList<int> systems) {
    TBuscaAutomatica e = Polo(systems);
    e.id_montadora = 1;
    e.id_grupomodelo = 1;
    e.id_modelo = modelo;
    return e;
}

class SearchFixture : public diagtest::DiagnosisFixture {
public:
    void TearDown() override {
        search.reset();
        DiagnosisFixture::TearDown();
    }

    TfrmDiag2& OpenSearch(const TBuscaAutomatica& entry) {
        search = std::make_unique<TfrmDiag2>(serial, frame);
        search->Timeouts = searchTimeouts;
        search->BuscasAutomaticas = {entry};
        search->id_sis = 0;
        // A scroll box 1185 wide gives panels of the design width 1135.
        search->resize(1185, 700);
        search->show();
        return *search;
    }

    bool Ended(int ms = 20000) {
        return SpinUntil([this] { return search->state() == TfrmDiag2::State::Ended; }, ms);
    }
    // Runs the search over entry to its end.
    bool RunSearch(const TBuscaAutomatica& entry, int ms = 20000) {
        OpenSearch(entry);
        return Ended(ms);
    }
    bool SearchClosed(int ms = 10000) {
        return SpinUntil([this] { return search->isHidden(); }, ms);
    }
    // Waits until the program's requests are as `sent` wants them, then takes what the search's
    // thread posted before it wrote them: the screen shows what the user saw by then (the
    // progress window of the system it started, its steps).
    bool Sent(const std::function<bool()>& sent, int ms = 15000) {
        if (!SpinUntil(sent, ms))
            return false;
        QCoreApplication::sendPostedEvents();
        return true;
    }
    bool Sent(int request, int times = 1) {
        return Sent([this, request, times] { return CountRequests(request) == times; });
    }
    // The program's requests, every one of them, once the search has closed the port: a probe
    // of the test's own marks the line's end.
    std::vector<int> RequestsOnceLetGo() {
        const bool through = testsupport::MarkLine(*scanner, reqKeepAlive);
        EXPECT_TRUE(through) << "the test's probe did not get through" << Said();
        std::vector<int> sent = Requests();
        if (through && !sent.empty() && sent.back() == reqKeepAlive)
            sent.pop_back();
        return sent;
    }
    // The message a search's end shows has gone; whether the screen closes after it is decided.
    bool EndMessageGone() {
        return SpinUntil([this] { return search->DiagMsgForm.isNull(); });
    }

    // The lines under the system name of panel idx.
    QStringList Lines(int idx) const {
        QStringList lines;
        const Tdiag2Frame* panel = search->Panel(idx);
        if (panel == nullptr || panel->TV->topLevelItemCount() == 0)
            return lines;
        const QTreeWidgetItem* root = panel->TV->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            lines << root->child(i)->text(0);
        return lines;
    }
    // The fault tree of panel idx: its header, then its lines.
    QStringList FaultTree(int idx) const {
        QStringList lines;
        const Tdiag2Frame* panel = search->Panel(idx);
        if (panel == nullptr || panel->TVF->topLevelItemCount() == 0)
            return lines;
        const QTreeWidgetItem* root = panel->TVF->topLevelItem(0);
        lines << root->text(0);
        for (int i = 0; i < root->childCount(); ++i)
            lines << root->child(i)->text(0);
        return lines;
    }
    bool Answered(int idx) const {
        const Tdiag2Frame* panel = search->Panel(idx);
        return panel != nullptr && panel->btn->isEnabled();
    }
    QString SText(const char* key) const { return search->Text(key); }

    std::unique_ptr<TfrmDiag2> search;
    SearchTimeouts searchTimeouts = ShortSearchTimeouts();
};

} // namespace searchtest
