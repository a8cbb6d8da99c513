#pragma once

// The progress window of a file transfer, with its Cancel button. The real one is a modal
// QProgressDialog; tests use one of their own.

#include <QEventLoop>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    virtual void Start(const QString& caption, const QString& text, qint64 maximum) = 0;
    virtual void SetPosition(qint64 position) = 0;
    virtual bool Canceled() const = 0;
    virtual void Finish() = 0;
    // The events the transfer lets run between chunks while the progress window is up (between
    // Start and Finish). User input is excluded unless the progress window is modal, which keeps
    // input to its own Cancel button.
    virtual QEventLoop::ProcessEventsFlags EventFlags() const {
        return QEventLoop::ExcludeUserInputEvents;
    }
};

class DialogTransferProgress : public TransferProgress {
public:
    explicit DialogTransferProgress(QWidget* parent = nullptr);
    ~DialogTransferProgress() override;

    void Start(const QString& caption, const QString& text, qint64 maximum) override;
    void SetPosition(qint64 position) override;
    bool Canceled() const override;
    void Finish() override;
    QEventLoop::ProcessEventsFlags EventFlags() const override { return QEventLoop::AllEvents; }

private:
    QWidget* FParent = nullptr;
    std::unique_ptr<QProgressDialog> FDialog;
    qint64 FMaximum = 0;
};
