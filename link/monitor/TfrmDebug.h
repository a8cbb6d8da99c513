#pragma once

// The traffic monitor window: the serial channel's events and frames, one numbered line each,
// with filters that hide chosen commands of incoming and outgoing frames. The line operations
// may be called from any thread.

#include "link/TrafficSink.h"

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <mutex>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class TrafficLineModel;

class TfrmDebug : public QWidget, public TrafficSink {
    Q_OBJECT
public:
    explicit TfrmDebug(QWidget* parent = nullptr);

    void AddLine(const QString& s) override;
    void AddInLine(const QString& s) override;
    void AddOutLine(const QString& s) override;

    // The number of the last line written.
    std::uint64_t contador() const;
    // Lines from other threads reach the list through the event loop; this brings them in now.
    void FlushPending();

    QListView* Memo1;
    QPushButton* Button1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;

public Q_SLOTS:
    void Button1Click();

private:
    void Append(const QString& separator, const QString& s, const QString* filter);

    TrafficLineModel* model_;
    mutable std::mutex CS;
    std::uint64_t contador_ = 0;
    QString inFilter_;
    QString outFilter_;
    QStringList pending_;
    bool flushPosted_ = false;
};
