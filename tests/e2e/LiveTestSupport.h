#pragma once

// The live screens against the simulator: a session started as the diagnosis screen leaves it
// (the link answered 0x40, the keep-alive on), then the live parameter screen filled through its
// entry interface and shown.

#include "DiagnosisTestSupport.h"
#include "LineMark.h"

#include "link/FrameCommands.h"
#include "link/ResponsiveWait.h"
#include "live/TcontFrame.h"
#include "live/TfrmContinuo.h"
#include "live/TfrmGraficos.h"
#include "live/TgraficoFrameUnificado.h"
#include "recorder/TgraficoFrame.h"
#include "session/SessionSteps.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace livetest {

using diagtest::DiagnosisFixture;
using testsupport::SpinUntil;

inline LiveTimeouts ShortLiveTimeouts() {
    LiveTimeouts t;
    t.ShowDelayMs = 10;
    t.CloseDelayMs = 10;
    t.ExchangeMs = 800;
    t.StopAckBoundMs = 600;
    t.JoinBoundMs = 3000;
    t.LockMs = 2000;
    t.FrameTailMs = 500;
    return t;
}

inline sim::SimParameter Param(std::uint16_t code, std::uint8_t format,
                               sim::SimParameter::Wave wave = sim::SimParameter::Wave::Constant,
                               double base = 0) {
    sim::SimParameter p;
    p.code = code;
    p.format = format;
    p.wave = wave;
    p.base = base;
    return p;
}

struct LiveParam {
    int code = 0;
    QString title;
    double inf = 0;
    double sup = 0;
    bool vg = false;
};

class LiveFixture : public DiagnosisFixture {
public:
    void SetUp() override {
        DiagnosisFixture::SetUp();
        KeepAlive.SetTimeout(0.3);
    }

    void TearDown() override {
        live.reset();
        DiagnosisFixture::TearDown();
    }

    // The session up to the link's answer, as the diagnosis screen's start leaves it.
    bool StartSession(sim::Scenario s) {
        StartScanner(std::move(s));
        if (!serial.Open(QString::fromStdString(scanner->SlavePath())))
            return false;
        frame.SetCodigoModeloDiag(inputs.codigoModeloDiag);
        StepChannel ch = ResponsiveChannel(serial, frame);
        if (ResetScanner(ch, 3, 800) != StepResult::Ok ||
            IdentifyScanner(ch, 800) != StepResult::Ok ||
            LoadProgramme(ch, inputs.id_sistema, 800, 400, 1500, [] {}) != StepResult::Ok ||
            SelectModel(ch, inputs.codigoModeloDiag, 600, 3) != StepResult::Ok ||
            StartLink(ch, 600, 1500) != StepResult::Ok)
            return false;
        TBufferCom buf(260);
        if (!WaitFrameResponsive(serial, buf, {ansLinkActive}, false, 2500))
            return false;
        KeepAlive.SetEnabled(true);
        sessionRequests = Requests().size();
        return true;
    }

    TfrmContinuo& OpenLive(const std::vector<LiveParam>& params) {
        live = std::make_unique<TfrmContinuo>(serial, frame, KeepAlive);
        live->Timeouts = liveTimeouts;
        return ShowLive(params);
    }

    // Fills the screen made by OpenLive (again) and shows it, as the diagnosis screen does.
    TfrmContinuo& ShowLive(const std::vector<LiveParam>& params) {
        live->ClearAllParams();
        for (const LiveParam& p : params)
            live->AddParamContinuo(p.code, p.title, p.inf, p.sup, p.vg);
        live->lblSistema->setText(QStringLiteral("Demo > Injeção"));
        live->resize(1366, 700);
        live->show();
        return *live;
    }

    bool WaitStreaming(int ms = 10000) {
        return SpinUntil(
            [this] { return live->state() == LiveScreen::State::Running && live->ReaderRunning(); },
            ms);
    }
    bool WaitLiveClosed(int ms = 10000) {
        return SpinUntil([this] { return live->isHidden(); }, ms);
    }

    TcontFrame* Tile(int i) const { return live->Param(i).continuo; }
    // Runs act once, on the first 10 ms tick at which `which` gives a screen in its start for
    // which `ready` holds.
    template <typename Screen>
    void DuringTheStartOf(std::function<Screen*()> which, std::function<bool(Screen&)> ready,
                          std::function<void(Screen&)> act) {
        auto* poll = new QTimer(live.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, live.get(), [which, ready, poll, act] {
            Screen* s = which();
            if (s == nullptr || s->state() != LiveScreen::State::Starting || !ready(*s))
                return;
            poll->stop();
            act(*s);
        });
        poll->start();
    }
    // Runs act once, on the first 10 ms tick of the screen's start at which tile i exists.
    void DuringTheStart(int i, std::function<void()> act) {
        DuringTheStartOf<TfrmContinuo>(
            [this] { return live.get(); },
            [i](TfrmContinuo& s) { return s.Param(i).continuo != nullptr; },
            [act](TfrmContinuo&) { act(); });
    }
    // What tile i shows once the redraw has run.
    QString Shown(int i) const { return Tile(i) != nullptr ? Tile(i)->ShownText() : QString(); }
    // Waits until the reader has handled `frames` more value frames and the tiles have been
    // redrawn after the screen took their values: the tiles then show what those frames brought.
    bool RedrawnAfter(int frames) {
        const std::uint64_t handled = live->FramesHandled();
        // The reader hands a frame's values over before it counts the next frame.
        if (!SpinUntil([&] { return live->FramesHandled() > handled + frames; }))
            return false;
        QCoreApplication::sendPostedEvents();
        int redraws = 0;
        const QMetaObject::Connection counting = QObject::connect(
            live->tmrUpdate, &QTimer::timeout, live.get(), [&redraws] { ++redraws; });
        const bool redrawn = SpinUntil([&] { return redraws > 0; });
        QObject::disconnect(counting);
        return redrawn;
    }

    // The program's requests since the session was up (an acknowledgement reads 0x55).
    std::vector<int> LiveRequests() const {
        std::vector<int> all = Requests();
        return {all.begin() + static_cast<long>(std::min(sessionRequests, all.size())), all.end()};
    }
    int CountLive(int cmd) const { return Count(LiveRequests(), cmd); }
    static int Count(const std::vector<int>& sent, int cmd) {
        return static_cast<int>(std::count(sent.begin(), sent.end(), cmd));
    }

    // The program's requests since the session was up, every one of them, once the program has
    // let go of the line: a probe of the test's own marks the line's end. After a hang-up nothing
    // reaches the simulator any more, and the transcript is whole as it stands.
    std::vector<int> LiveRequestsOnceLetGo() {
        if (scanner->HungUp())
            return LiveRequests();
        const bool through = testsupport::MarkLine(*scanner, reqKeepAlive);
        EXPECT_TRUE(through) << "the test's probe did not get through" << Said();
        std::vector<int> sent = LiveRequests();
        if (through && !sent.empty() && sent.back() == reqKeepAlive)
            sent.pop_back();
        return sent;
    }

    // Runs `during` once the chart screen of a visit streams, on the visit's own event loop,
    // then leaves the chart screen with its back button unless `during` returned false.
    void DuringVisit(std::function<bool(TfrmGraficos&)> during) {
        auto* poll = new QTimer(live.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, live.get(), [this, poll, during] {
            // The screen being freed (a test that failed before its visit) may still turn events.
            if (!live)
                return;
            TfrmGraficos* g = live->frmGraficos;
            if (g == nullptr || g->state() != LiveScreen::State::Running || !g->ReaderRunning())
                return;
            poll->stop();
            poll->deleteLater();
            if (during(*g))
                g->btnBack->click();
        });
        poll->start();
    }

    LiveTimeouts liveTimeouts = ShortLiveTimeouts();
    std::unique_ptr<TfrmContinuo> live;
    std::size_t sessionRequests = 0;
};

} // namespace livetest
