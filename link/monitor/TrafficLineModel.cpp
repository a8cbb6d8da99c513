/*
 * A flat list model holding the lines in a deque, capped at maxLines_, which is at least 1.
 * AppendLines first removes the oldest rows with remove notifications, then appends the batch with
 * insert notifications, so views see row changes rather than a reset. Clear resets the model and
 * does nothing when it is already empty.
 */
#include "link/monitor/TrafficLineModel.h"

#include <algorithm>

TrafficLineModel::TrafficLineModel(QObject* parent, int maxLines)
    : QAbstractListModel(parent), maxLines_(std::max(1, maxLines)) {}

int TrafficLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant TrafficLineModel::data(const QModelIndex& index, int role) const {
    // Rows past the end, and any role other than display, give an empty QVariant.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return lines_[static_cast<std::size_t>(index.row())];
}

void TrafficLineModel::AppendLines(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    // Only the newest maxLines_ of the batch can stay.
    const qsizetype first = std::max<qsizetype>(0, lines.size() - maxLines_);
    const int incoming = static_cast<int>(lines.size() - first);
    const int overflow = rowCount() + incoming - maxLines_;
    if (overflow > 0) {
        beginRemoveRows({}, 0, overflow - 1);
        lines_.erase(lines_.begin(), lines_.begin() + overflow);
        endRemoveRows();
    }
    const int row = rowCount();
    beginInsertRows({}, row, row + incoming - 1);
    for (qsizetype i = first; i < lines.size(); ++i)
        lines_.push_back(lines[i]);
    endInsertRows();
}

void TrafficLineModel::Clear() {
    if (lines_.empty())
        return;
    beginResetModel();
    lines_.clear();
    endResetModel();
}
