/*
 * The traffic monitor window. Each line call drops the line when its frame's command is in the
 * matching filter; otherwise it numbers the line and queues it in pending_ under CS. On the
 * window's thread the queue is written into the TrafficLineModel at once. Other threads post a
 * single queued FlushPending, tracked by flushPosted_, so a burst of lines costs one event. The
 * filters are upper-cased copies of the two edit boxes, guarded by the same mutex.
 */
#include "link/monitor/TfrmDebug.h"

#include "link/monitor/TrafficLineModel.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// The command byte of a frame line ("02 55 11 FF 98 " gives "55"): the two characters after the
// first blank. Empty when the line has none.
QString FrameKey(const QString& s) {
    // There must be a blank with two characters after it: "02 5" has its blank at 2, and 2 + 3 >
    // 4, so the key is empty.
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank < 0 || blank + 3 > s.size())
        return {};
    return s.mid(blank + 1, 2).toUpper();
}

} // namespace

TfrmDebug::TfrmDebug(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), Memo1(new QListView(this)),
      Button1(new QPushButton(QStringLiteral("Clear"), this)),
      Label1(new QLabel(QStringLiteral("IN"), this)), Edit1(new QLineEdit(this)),
      Label2(new QLabel(QStringLiteral("OUT"), this)), Edit2(new QLineEdit(this)),
      model_(new TrafficLineModel(this)) {
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("frmDebug"));
    resize(662, 564);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setModel(model_);
    Memo1->setUniformItemSizes(true);
    Memo1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(16);
    Memo1->setFont(mono);
    Memo1->setMinimumHeight(491);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(129, 59);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2->setObjectName(QStringLiteral("Edit2"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button1);
    bottom->addWidget(Label1);
    bottom->addWidget(Edit1);
    bottom->addWidget(Label2);
    bottom->addWidget(Edit2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TfrmDebug::Button1Click);
    // The filters are read from other threads, so they are kept as copies.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        std::lock_guard lk(CS);
        inFilter_ = text.toUpper();
    });
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& text) {
        std::lock_guard lk(CS);
        outFilter_ = text.toUpper();
    });
}

void TfrmDebug::AddLine(const QString& s) {
    Append(QStringLiteral("  "), s, nullptr);
}

void TfrmDebug::AddInLine(const QString& s) {
    Append(QStringLiteral(" < "), s, &inFilter_);
}

void TfrmDebug::AddOutLine(const QString& s) {
    Append(QStringLiteral(" > "), s, &outFilter_);
}

// Numbering and queueing are one step under CS, so lines keep the order of their numbers
// whichever thread writes them.
void TfrmDebug::Append(const QString& separator, const QString& s, const QString* filter) {
    bool post = false;
    {
        std::lock_guard lk(CS);
        // Any filter text that contains the key hides the frame, so "55 A0" hides commands 55 and
        // A0. Frames whose key is empty are never hidden, and hidden lines take no number.
        if (filter && !filter->isEmpty()) {
            const QString key = FrameKey(s);
            if (!key.isEmpty() && filter->contains(key))
                return;
        }
        ++contador_;
        // The number is right-aligned in a 10-character field ahead of the separator.
        pending_.append(QStringLiteral("%1").arg(contador_, 10) + separator + s);
        // Only the first line after a flush asks for a post; later lines wait in the same batch.
        post = !flushPosted_;
        flushPosted_ = true;
    }
    // A call on the window's thread flushes at once, and the flush also takes any lines other
    // threads have queued.
    if (QThread::currentThread() == thread())
        FlushPending();
    else if (post)
        QMetaObject::invokeMethod(this, &TfrmDebug::FlushPending, Qt::QueuedConnection);
}

void TfrmDebug::FlushPending() {
    QStringList lines;
    {
        std::lock_guard lk(CS);
        // Swapping empties pending_ under the lock. The model and view are updated after the lock
        // is released, so other threads' Append calls do not wait on that work.
        lines.swap(pending_);
        flushPosted_ = false;
    }
    if (lines.isEmpty())
        return;
    model_->AppendLines(lines);
    Memo1->scrollToBottom();
}

void TfrmDebug::Button1Click() {
    {
        std::lock_guard lk(CS);
        // Clearing also drops lines that were queued but not yet shown. contador_ is kept, so
        // numbering continues.
        pending_.clear();
    }
    model_->Clear();
}

std::uint64_t TfrmDebug::contador() const {
    std::lock_guard lk(CS);
    return contador_;
}
