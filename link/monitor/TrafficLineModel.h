#pragma once

// The traffic monitor's lines, oldest first, keeping at most a fixed number of the newest.

#include <QAbstractListModel>
#include <QStringList>
#include <deque>

class TrafficLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 100000;

    explicit TrafficLineModel(QObject* parent = nullptr, int maxLines = kMaxLines);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void AppendLines(const QStringList& lines);
    void Clear();

private:
    std::deque<QString> lines_;
    int maxLines_;
};
