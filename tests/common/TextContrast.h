#pragma once

// Whether a window's texts can be read, measured on its rendered pixels: each visible, enabled
// label, button and list cell (and header section) that has a text is found in the window's
// image; the background is the most common colour of its text area and the text colour the
// pixel furthest from it in luminance (anti-aliased edges lie between the two). Their WCAG
// contrast must reach 4.5:1, or 3:1 for a colour the system names for that text. Check boxes and
// list tick boxes must lie inside the line or row they stand in.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QColor>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace testsupport {

// WCAG 2 relative luminance of an sRGB colour.
inline double RelativeLuminance(QRgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double ContrastRatio(QRgb a, QRgb b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// 3:1 for a colour the system names for that text (found within a few steps a channel: small or
// thin type may never reach its full colour), else 4.5:1.
inline double RequiredRatio(QRgb text, const std::vector<QRgb>& named) {
    for (const QRgb n : named)
        if (std::abs(qRed(text) - qRed(n)) <= 12 && std::abs(qGreen(text) - qGreen(n)) <= 12 &&
            std::abs(qBlue(text) - qBlue(n)) <= 12)
            return 3.0;
    return 4.5;
}

struct TextContrast {
    QRgb background = 0;
    QRgb text = 0;
    double ratio = 0;
};

// The text's contrast inside `area` of `image`. The most common colour is counted by coarse
// buckets (16 steps a channel), so that a gradient's neighbouring rows count as one background.
inline TextContrast MeasureText(const QImage& image, const QRegion& area) {
    const auto bucketOf = [](QRgb c) {
        return (qRed(c) >> 4) << 8 | (qGreen(c) >> 4) << 4 | qBlue(c) >> 4;
    };
    std::unordered_map<int, int> buckets;
    std::unordered_map<QRgb, int> exact;
    for (const QRect& r : area& QRegion(image.rect()))
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = image.pixel(x, y) | 0xff000000;
                ++buckets[bucketOf(c)];
                ++exact[c];
            }
    TextContrast out;
    if (buckets.empty())
        return out;
    const int bucket = std::max_element(buckets.begin(), buckets.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                       })->first;
    int best = -1;
    for (const auto& [c, n] : exact)
        if (bucketOf(c) == bucket && n > best) {
            best = n;
            out.background = c;
        }
    const double lb = RelativeLuminance(out.background);
    double far = -1;
    for (const auto& [c, n] : exact) {
        const double d = std::abs(RelativeLuminance(c) - lb);
        if (d > far) {
            far = d;
            out.text = c;
        }
    }
    out.ratio = ContrastRatio(out.text, out.background);
    return out;
}

namespace textcontrast {

struct TextArea {
    std::string what;
    QRegion area; // in the window's coordinates
};

inline bool Shown(const QWidget* w, const QWidget* window) {
    return w->isVisible() && w->isEnabled() && w->window() == window;
}

inline std::string Describe(const QWidget* w, const QString& text) {
    QString t = text.simplified();
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("...");
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \"" +
           t.toStdString() + "\"";
}

// What covers w: the widgets stacked above it or above one of its ancestors, in the window's
// coordinates.
inline QRegion CoveredPart(const QWidget* w, const QWidget* window) {
    QRegion covered;
    for (const QWidget* a = w; a != window && a->parentWidget() != nullptr; a = a->parentWidget()) {
        const QObjectList& siblings = a->parentWidget()->children();
        for (auto i = siblings.indexOf(const_cast<QWidget*>(a)) + 1; i < siblings.size(); ++i)
            if (const auto* s = qobject_cast<const QWidget*>(siblings[i]);
                s != nullptr && s->isVisible() && !s->isWindow())
                covered += QRect(s->parentWidget()->mapTo(window, s->pos()), s->size());
    }
    return covered;
}

// `rect` (in w's coordinates, without w's children) in the window's coordinates when all of it
// shows on screen; empty when any of it is scrolled away or covered, as a list row at the edge
// of its list or a label under a side panel.
inline QRegion VisiblePart(const QWidget* w, const QRect& rect, const QWidget* window) {
    QRegion whole(rect);
    for (const QObject* o : w->children())
        if (const auto* child = qobject_cast<const QWidget*>(o);
            child != nullptr && child->isVisible() && !child->isWindow())
            whole -= child->geometry();
    const QRegion shown = whole & w->visibleRegion();
    const QPoint origin = w->mapTo(window, QPoint(0, 0));
    if (shown != whole || !(CoveredPart(w, window) & whole.translated(origin)).isEmpty())
        return {};
    return whole.translated(origin);
}

// Exposes the delegate's filling of an item's option from the model.
class ItemOption : public QStyledItemDelegate {
public:
    QStyleOptionViewItem For(const QAbstractItemView* view, const QModelIndex& index,
                             const QRect& rect) const {
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.widget = view;
        opt.rect = rect;
        opt.decorationSize = view->iconSize().isValid()
                                 ? view->iconSize()
                                 : QSize(view->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                         view->style()->pixelMetric(QStyle::PM_SmallIconSize));
        initStyleOption(&opt, index);
        return opt;
    }
};

inline QRect ButtonTextRect(QAbstractButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (qobject_cast<QCheckBox*>(b) != nullptr)
        return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    if (qobject_cast<QRadioButton*>(b) != nullptr)
        return b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    if (qobject_cast<QPushButton*>(b) != nullptr)
        return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    // Tool buttons: inside the border and its rounded corners.
    return b->rect().adjusted(4, 4, -4, -4);
}

inline bool ShowsText(const QAbstractButton* b) {
    if (b->text().trimmed().isEmpty())
        return false;
    // A tool button without a picture shows its text whatever its style.
    if (const auto* tool = qobject_cast<const QToolButton*>(b); tool && !tool->icon().isNull()) {
        Qt::ToolButtonStyle s = tool->toolButtonStyle();
        if (s == Qt::ToolButtonFollowStyle)
            s = Qt::ToolButtonStyle(tool->style()->styleHint(QStyle::SH_ToolButtonStyle));
        return s != Qt::ToolButtonIconOnly;
    }
    return true;
}

// Cells of an item view (its visible rows and columns, or a header's sections) with their text
// areas; `boxesOutside` gets each tick box that does not lie inside its row.
inline void ViewTexts(QAbstractItemView* view, const QWidget* window, std::vector<TextArea>& out,
                      std::vector<std::string>& boxesOutside) {
    const QWidget* viewport = view->viewport();
    const auto add = [&](const QString& text, const QRect& rect, const QString& where) {
        const QRegion part = VisiblePart(viewport, rect, window);
        if (!text.trimmed().isEmpty() && !part.isEmpty())
            out.push_back({Describe(view, text) + where.toStdString(), part});
    };
    if (auto* header = qobject_cast<QHeaderView*>(view)) {
        const QAbstractItemModel* model = header->model();
        if (model == nullptr)
            return;
        const int count = header->count();
        for (int i = 0; i < count; ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
                continue;
            const QRect section = header->orientation() == Qt::Horizontal
                                      ? QRect(header->sectionViewportPosition(i), 0,
                                              header->sectionSize(i), viewport->height())
                                      : QRect(0, header->sectionViewportPosition(i),
                                              viewport->width(), header->sectionSize(i));
            add(model->headerData(i, header->orientation()).toString(),
                section.adjusted(4, 3, -4, -3), QStringLiteral(" (header)"));
        }
        return;
    }
    const QAbstractItemModel* model = view->model();
    if (model == nullptr)
        return;
    ItemOption options;
    const auto visit = [&](const auto& self, const QModelIndex& parent) -> void {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                if (const auto* tree = qobject_cast<const QTreeView*>(view);
                    tree != nullptr && tree->isColumnHidden(column))
                    continue;
                const QRect cell = view->visualRect(index);
                if (!cell.isValid() || !cell.intersects(viewport->rect()))
                    continue;
                // A row wider than its list reads from its start; one cut at the top or the
                // bottom is left for when it is scrolled into view.
                QRect shown = cell;
                shown.setLeft(std::max(shown.left(), 0));
                shown.setRight(std::min(shown.right(), viewport->width() - 1));
                if (VisiblePart(viewport, shown, window).isEmpty())
                    continue;
                const QStyleOptionViewItem opt = options.For(view, index, cell);
                // The text lies right of the tick box and the picture: delegates place it there
                // in ways of their own.
                if (opt.features & QStyleOptionViewItem::HasDecoration)
                    shown.setLeft(std::max(
                        shown.left(),
                        view->style()
                                ->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, view)
                                .right() +
                            1));
                if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
                    const QRect box = view->style()->subElementRect(
                        QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
                    if (!cell.contains(box))
                        boxesOutside.push_back(Describe(view, opt.text) + ": a tick box of " +
                                               std::to_string(box.height()) + " px from y " +
                                               std::to_string(box.top() - cell.top()) +
                                               " in a row of " + std::to_string(cell.height()));
                    shown.setLeft(std::max(shown.left(), box.right() + 1));
                }
                add(opt.text, shown, QStringLiteral(" (row %1)").arg(row));
            }
            if (model->hasChildren(model->index(row, 0, parent)) &&
                (qobject_cast<QTreeView*>(view) == nullptr ||
                 static_cast<QTreeView*>(view)->isExpanded(model->index(row, 0, parent))))
                self(self, model->index(row, 0, parent));
        }
    };
    visit(visit, view->rootIndex());
}

} // namespace textcontrast

// Renders `window` and checks every text it shows and every tick box it holds; `named` are the
// text colours the system names on that screen.
inline void ExpectReadable(QWidget* window, const std::string& where,
                           const std::vector<QRgb>& named = {}) {
    using namespace textcontrast;
    std::vector<TextArea> areas;
    std::vector<std::string> boxesOutside;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (Shown(label, window) && !label->text().trimmed().isEmpty())
            areas.push_back({Describe(label, label->text()),
                             VisiblePart(label, label->contentsRect(), window)});
    // A button's picture is swapped for a clear one of its size while the window is drawn, so
    // that only the caption and what lies under it are measured.
    std::vector<std::pair<QAbstractButton*, QIcon>> pictures;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!Shown(button, window) || !ShowsText(button))
            continue;
        areas.push_back({Describe(button, button->text()),
                         VisiblePart(button, ButtonTextRect(button), window)});
        if (auto* box = qobject_cast<QCheckBox*>(button)) {
            QStyleOptionButton opt;
            opt.initFrom(box);
            const QRect indicator =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
            if (!box->rect().contains(indicator))
                boxesOutside.push_back(Describe(box, box->text()) + ": a tick box of " +
                                       std::to_string(indicator.height()) + " px on a line of " +
                                       std::to_string(box->height()));
        }
        if (!button->icon().isNull()) {
            QPixmap clear(button->iconSize());
            clear.fill(Qt::transparent);
            pictures.emplace_back(button, button->icon());
            button->setIcon(QIcon(clear));
        }
    }
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
        if (Shown(view, window))
            ViewTexts(view, window, areas, boxesOutside);

    const QImage image = window->grab().toImage();
    for (auto& [button, icon] : pictures)
        button->setIcon(icon);

    for (const std::string& box : boxesOutside)
        ADD_FAILURE() << where << ": " << box;
    int measured = 0;
    for (const TextArea& a : areas) {
        if (a.area.isEmpty())
            continue;
        ++measured;
        const TextContrast c = MeasureText(image, a.area);
        const double required = RequiredRatio(c.text, named);
        EXPECT_GE(c.ratio, required)
            << where << ": " << a.what << " at " << a.area.boundingRect().x() << ","
            << a.area.boundingRect().y() << " " << a.area.boundingRect().width() << "x"
            << a.area.boundingRect().height() << " drawn in " << QColor(c.text).name().toStdString()
            << " on " << QColor(c.background).name().toStdString() << ", "
            << QString::number(c.ratio, 'f', 2).toStdString() << ":1";
    }
    EXPECT_GT(measured, 0) << where << ": no text shows whole";
}

} // namespace testsupport
