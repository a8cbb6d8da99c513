/*
 * Drives a modal QProgressDialog as the transfer's progress window. Start builds a fresh dialog
 * sized to the transfer, SetPosition moves it, Canceled reports its Cancel button, and Finish
 * hides and destroys it. Sizes above INT_MAX are shown in KiB, and the same scaling is applied to
 * every position so that the range and the value agree.
 */
#include "recorder/io/RecorderProgress.h"

#include <QProgressDialog>

namespace {

// QProgressDialog counts in int: large files are shown in KiB.
int Scaled(qint64 v, qint64 maximum) {
    // Example: a 3 GiB maximum exceeds INT_MAX, so a position of 2048 bytes shows as 2. Below that
    // limit positions pass through unchanged.
    return maximum > INT_MAX ? static_cast<int>(v / 1024) : static_cast<int>(v);
}

} // namespace

DialogTransferProgress::DialogTransferProgress(QWidget* parent) : FParent(parent) {}

DialogTransferProgress::~DialogTransferProgress() = default;

void DialogTransferProgress::Start(const QString& caption, const QString& text, qint64 maximum) {
    FMaximum = maximum;
    FDialog = std::make_unique<QProgressDialog>(FParent);
    FDialog->setWindowTitle(caption);
    FDialog->setLabelText(text);
    FDialog->setWindowModality(Qt::ApplicationModal);
    FDialog->setAutoClose(false);
    FDialog->setAutoReset(false);
    FDialog->setMinimumDuration(0);
    // The max with 1 keeps a zero-byte transfer from getting a 0..0 range, which QProgressDialog
    // shows as a busy indicator.
    FDialog->setRange(0, std::max(1, Scaled(maximum, maximum)));
    FDialog->setValue(0);
    FDialog->show();
}

void DialogTransferProgress::SetPosition(qint64 position) {
    if (FDialog)
        FDialog->setValue(Scaled(position, FMaximum));
}

bool DialogTransferProgress::Canceled() const {
    // Without a dialog (before Start or after Finish) this reports false.
    return FDialog && FDialog->wasCanceled();
}

void DialogTransferProgress::Finish() {
    if (FDialog) {
        FDialog->hide();
        FDialog.reset();
    }
}
