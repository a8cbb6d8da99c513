#pragma once

// The system page's parameter list: up to eight rows ticked for the recorder.

#include "shell/PageQueries.h"

#include <QFrame>
#include <QTreeWidget>

class QLabel;

// The list itself: a tap toggles the row's tick; with eight ticked, an unticked row can be
// neither ticked nor selected.
class TParametroListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TParametroListView(QWidget* parent = nullptr);

    void AddParametro(const ParametroRow& row);
    // Empties the list and its ticks.
    void Limpa();
    int ParamCount() const;
    bool IsChecked(int row) const;
    // Toggles the row's tick when the cap allows it; false when it does not.
    bool ToggleRow(int row);
    // Codes of the ticked rows, in list order.
    QList<int> CheckedCodes() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    bool ChangeAllowed(const QModelIndex& index) const;
    void PaintRow(QTreeWidgetItem* item);
    int FChecked = 0;
};

class TparametroFrame : public QFrame {
    Q_OBJECT
public:
    // Its width where there is room; kMinWidth is as narrow as it gets on a small screen.
    static constexpr int kWidth = 714;
    static constexpr int kMinWidth = 400;

    explicit TparametroFrame(QWidget* parent = nullptr);
    void SetParametros(const QList<ParametroRow>& rows);

    int ParamCount() const { return lv->ParamCount(); }

    QLabel* Panel16 = nullptr;
    TParametroListView* lv = nullptr;

private:
    // The frame's text table (ScreenText).
    static inline const QString kTable = QStringLiteral("TparametroFrame");

    void Traduz();
};
