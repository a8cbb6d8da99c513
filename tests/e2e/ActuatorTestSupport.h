#pragma once

// The actuator and adjustment screen against the simulator: a session started as the diagnosis
// screen leaves it, then the screen filled through its entry interface and shown.

#include "LiveTestSupport.h"

#include "actuators/TfrmAtuadores.h"

#include <QLabel>
#include <QPushButton>
#include <QRect>

#include <optional>

namespace actuatortest {

using diagtest::DiagPresenter;
using livetest::Param;
using testsupport::SpinUntil;

inline ActuatorTimeouts ShortActuatorTimeouts() {
    ActuatorTimeouts t;
    t.StartDelayMs = 10;
    t.CloseDelayMs = 50;
    t.ExchangeMs = 800;
    t.ResetMs = 800;
    // Far above the stop's round trip, whose answer sends the test's end before the bound
    // closes the screen.
    t.BackBoundMs = 3000;
    t.BlinkMs = 10;
    t.LockMs = 2000;
    t.FrameHeadMs = 50;
    t.FrameTailMs = 500;
    return t;
}

struct TestSetUp {
    bool atuador = true;
    int codigo = 1;
    int inicia = 1;
    int entradaDados = 0;
    QString on = QStringLiteral("Liga"), off = QStringLiteral("Desliga"), add{};
    std::vector<int> params{};
    // The area the screen is fitted into; unset: its screen's.
    std::optional<QRect> area{};
};

class ActuatorFixture : public livetest::LiveFixture {
public:
    void TearDown() override {
        act.reset();
        LiveFixture::TearDown();
    }

    TfrmAtuadores& OpenTest(const TestSetUp& t) {
        if (!act) {
            act = std::make_unique<TfrmAtuadores>(serial, frame, KeepAlive);
            act->Timeouts = actTimeouts;
        }
        act->AvailableArea = t.area;
        if (t.atuador)
            act->SetAtuador(t.codigo, QStringLiteral("Teste"), t.inicia, 0, t.on, t.off, t.add);
        else
            act->SetAjuste(t.codigo, QStringLiteral("Ajuste"), t.inicia, 0, t.entradaDados, t.on,
                           t.off, t.add);
        act->ClearAllParams();
        for (int code : t.params)
            act->AddParam(code, QStringLiteral("P%1").arg(code));
        streamStarts = CountLive(reqStartStream);
        act->show();
        return *act;
    }

    // The test runs, and the start's last request, the stream's start, which the start does not
    // wait for, has reached the scanner: the transcript holds the whole start.
    bool WaitRunning(int ms = 8000) {
        return SpinUntil(
            [this] {
                return act->state() == TfrmAtuadores::State::Running && act->ThreadRunning() &&
                       CountLive(reqStartStream) > streamStarts;
            },
            ms);
    }
    bool WaitActClosed(int ms = 8000) {
        return SpinUntil([this] { return act->isHidden(); }, ms);
    }
    QString Value(int row) const { return act->ParamVlr[static_cast<std::size_t>(row)]->text(); }
    bool ButtonsEnabled() const {
        return act->btnAtua1->isEnabled() && act->btnAtua2->isEnabled() &&
               act->btnAtua3->isEnabled();
    }

    ActuatorTimeouts actTimeouts = ShortActuatorTimeouts();
    std::unique_ptr<TfrmAtuadores> act;
    int streamStarts = 0;
};

// A message the scanner sends when the program's request comes in.
inline sim::SimReaction On(std::uint8_t request, std::uint8_t command, std::uint16_t message = 0,
                           int delayMs = 0) {
    sim::SimReaction r;
    r.request = request;
    r.delayMs = delayMs;
    r.message.command = command;
    r.message.message = message;
    return r;
}

} // namespace actuatortest
