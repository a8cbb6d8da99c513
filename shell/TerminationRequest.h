#pragma once

// SIGTERM as a Qt signal on the main thread. The handler only writes a byte to a socket pair;
// a socket notifier on the other end emits Requested() from the event loop.

#include <QObject>

#include <functional>

class QSocketNotifier;

class TerminationRequest : public QObject {
    Q_OBJECT
public:
    // Installs the handler; at most one object at a time. The previous handler comes back when
    // the object goes.
    explicit TerminationRequest(QObject* parent = nullptr);
    ~TerminationRequest() override;

    bool Installed() const { return FNotifier != nullptr; }

Q_SIGNALS:
    void Requested();

private:
    void Drain();

    int FFds[2] = {-1, -1};
    QSocketNotifier* FNotifier = nullptr;
};

// What a termination request does to the running program: the event loop ends, as after the close
// image. A recording download under way stops first, as its Cancel button stops it: the scanner
// keeps the recording and no partial copy is left, and none starts until the request is gone.
// noted runs first.
void QuitOnTermination(TerminationRequest& request, std::function<void()> noted = {});
